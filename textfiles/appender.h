#pragma once

#include <QString>

#include <memory>

#include "textformat.h"

namespace textfiles {

// Collects lines and appends them to a file in one go when appendAll() is
// called; nothing touches the file before that. The file gets either all of
// the lines or, on any failure, nothing at all (and a file the append
// created is removed again). A file that already holds text keeps its
// encoding, learnt from its first and last 64 KiB (detectEncoding); where
// those bytes read as the same text in the format given, that format is
// kept, since nothing in the file tells the two apart. A file whose
// encoding cannot be told, or whose two ends differ, is left as it is. A new
// or empty file gets the format given, with its BOM only at the very start;
// an all-ASCII one gets that format too, save that UTF-16 becomes UTF-8
// there. Lines end in CR LF in every encoding, and a last line without a
// line end gets one before the first new line. A line the encoding cannot
// hold is never written with a substitute: the append fails as a whole.
// Success is reported only once the lines are flushed to the disk.
// Failures are not thrown: problem() says why, in Russian.
class TextFileAppender
{
public:
    explicit TextFileAppender(const QString &name, TextFormat newFile = {});
    TextFileAppender(const TextFileAppender &) = delete;
    TextFileAppender &operator=(const TextFileAppender &) = delete;
    ~TextFileAppender();

    void addLine(const QString &line);
    // Opens or creates the file and appends every line added so far.
    bool appendAll();
    QString problem() const;

private:
    struct State;
    std::unique_ptr<State> d;
};

} // namespace textfiles
