#pragma once

#include <QString>

#include <memory>
#include <optional>

#include "textformat.h"

namespace textfiles {

// Sequential text files, read item by item. Names are relative to the
// working directory. Failures are not thrown: each call says whether it
// worked, and problem() says why not, in Russian, ready to show the user.
// Only regular files are read, and nothing ever waits on a pipe or a device.

// The longest item, in characters (code points), once the blanks and tabs
// around it are dropped; a longer one is refused.
inline constexpr int maxItemLength = 1000;

// Reads one item per line. A BOM names the encoding (UTF-8, UTF-16LE or
// UTF-16BE); without one the first chunk read tells UTF-16, else the lines
// looked at decide (guess8BitEncoding), and an encoding not told with
// confidence is refused with a reason: no item is read then. A
// line ends in CR LF, LF or a lone CR (in UTF-16, 16-bit units of them), or
// at the end of the file; no line end reaches an item. Blanks and tabs
// around an item are dropped; everything else in the line is kept as it
// stands.
class TextFileReader
{
public:
    TextFileReader();
    TextFileReader(const TextFileReader &) = delete;
    TextFileReader &operator=(const TextFileReader &) = delete;
    ~TextFileReader();

    // lookAhead is how many items the caller means to read: their lines (and
    // no more of the file) decide the encoding.
    bool open(const QString &name, int lookAhead);
    // The next item, or nothing at the end of the file, on a read error or
    // at a line longer than maxItemLength (then problem() is set).
    std::optional<QString> readItem();
    TextFormat format() const;
    void close();
    QString problem() const;

private:
    struct State;
    std::unique_ptr<State> d;
};

} // namespace textfiles
