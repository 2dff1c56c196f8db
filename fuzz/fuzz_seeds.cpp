// Writes the encoding table's files into the folder given, one a file, as
// seeds for fuzz_slova beside the hand-made ones in fuzz/corpus.
#include <QDir>
#include <QFile>

#include "encodingtable.h"

using namespace textfiles;

int main(int argc, char *argv[])
{
    if (argc != 2 || !QDir().mkpath(QString::fromLocal8Bit(argv[1])))
        return 1;
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    int number = 0;
    for (const EncodedSample &sample : encodedSamples) {
        QFile file(folder.filePath(QStringLiteral("table-%1.txt").arg(++number)));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(sample.bytes) != sample.bytes.size())
            return 1;
    }
    return 0;
}
