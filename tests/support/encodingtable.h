/*
 * Pairs literal file contents with the verdict and encoding a detector should reach for them. No
 * converter runs here, so a converter's mistake cannot slip into the expected side of a
 * comparison. A user walks the array, feeds a row's bytes to the code under test and compares the
 * outcome with the row's other fields. The using lines put Detection and TextEncoding into the
 * global namespace of whatever includes this, so a source that also sees the different global
 * TextEncoding of shared/textfile.h will not compile.
 */
#pragma once

#include <QByteArray>

#include <array>

#include "textfiles/encoding_p.h"

using textfiles::Detection;
using textfiles::TextEncoding;

// The sample's ten words (молоко, ёлка, Арбуз, брр, мама, папа, кот, черепаха,
// йогурт, радуга, each ended by CR LF) in every encoding a word file may be
// in, in capitals where a detector could take one 8-bit encoding for another,
// and two damaged files, byte for byte, with what the reader must make of
// them. The file tests, the fuzz target's seeds and bench_count share it.

// How a row's file is made from ten words.
enum class Variant {
    // All lower case save the first letter of Арбуз, so even these rows hold one capital: 0xC0 in
    // Windows-1251, 0xE1 in KOI8-R.
    AsTheyAre,
    // Windows-1251 keeps its capitals at 0xC0-0xDF, where KOI8-R has its small letters, and KOI8-R
    // keeps its capitals at 0xE0-0xFF, where Windows-1251 has its small ones. МОЛОКО in
    // Windows-1251 is CC CE CB CE CA CE, which KOI8-R reads as лнкнйн: letters too, so a valid
    // decoding alone cannot tell the two apart.
    Capitals, // every letter a capital
    // 0xFF occurs nowhere in valid UTF-8. It sits at offset 44, after 18 two-byte letters and four
    // line ends, and what stands on either side of it is valid.
    StrayByte, // UTF-8 with a byte 0xFF before the fifth word
    // The first 54 bytes are valid UTF-8. The next two, EF E0, are not: EF opens a three-byte
    // sequence and E0 cannot continue one. A check that stops within the first five lines would
    // miss the change.
    HalfWindows1251, // five lines in UTF-8, five in Windows-1251
};

// One row of the table. The rows are filled by position, so a change to the order of the fields
// has to be made in every row as well.
struct EncodedSample {
    const char *name;
    // Known for the intact rows, Refused for the two damaged ones.
    Detection::Verdict verdict;
    // Both Refused rows name UTF-8, even the one whose second half is Windows-1251.
    TextEncoding encoding; // what a Known or Refused verdict names
    // Only tells how the bytes were made; nothing here applies it. The bytes already hold the
    // capitals or the damage, so a new row must keep the two in step.
    Variant variant;
    // Built with an explicit length because UTF-16 text contains zero bytes: without it the
    // UTF-16LE row would end after 13 bytes, at the zero that follows its first CR.
    QByteArray bytes;
};

// The array takes its size from the rows, so adding one needs no count changed, but each must
// spell out EncodedSample for the type to be deduced. The lengths can be checked by hand: the
// words have 49 letters and the line ends take 20 bytes, giving 69 in an 8-bit encoding, 2 × 49 +
// 20 = 118 in UTF-8 and 2 × 69 = 138 in UTF-16. The UTF-16 literals are cut into pieces because a
// hex escape swallows every hex digit after it: "\x04" followed directly by "0" would be read as
// \x040.
inline const std::array encodedSamples{
    EncodedSample{"Windows-1251", Detection::Verdict::Known, TextEncoding::Windows1251, Variant::AsTheyAre,
        QByteArray(
            "\xEC\xEE\xEB\xEE\xEA\xEE\r\n\xB8\xEB\xEA\xE0\r\n\xC0\xF0\xE1\xF3\xE7\r\n\xE1\xF0\xF0\r\n\xEC\xE0\xEC\xE0"
            "\r\n\xEF\xE0\xEF\xE0\r\n\xEA\xEE\xF2\r\n\xF7\xE5\xF0\xE5\xEF\xE0\xF5\xE0\r\n\xE9\xEE\xE3\xF3\xF0\xF2\r"
            "\n\xF0\xE0\xE4\xF3\xE3\xE0\r\n",
            69)},
    EncodedSample{"UTF-8", Detection::Verdict::Known, TextEncoding::Utf8, Variant::AsTheyAre,
        QByteArray(
            "\xD0\xBC\xD0\xBE\xD0\xBB\xD0\xBE\xD0\xBA\xD0\xBE\r\n\xD1\x91\xD0\xBB\xD0\xBA\xD0\xB0\r\n\xD0\x90\xD1\x80"
            "\xD0\xB1\xD1\x83\xD0\xB7\r\n\xD0\xB1\xD1\x80\xD1\x80\r\n\xD0\xBC\xD0\xB0\xD0\xBC\xD0\xB0\r\n\xD0\xBF\xD0"
            "\xB0\xD0\xBF\xD0\xB0\r\n\xD0\xBA\xD0\xBE\xD1\x82\r\n\xD1\x87\xD0\xB5\xD1\x80\xD0\xB5\xD0\xBF\xD0\xB0\xD1"
            "\x85\xD0\xB0\r\n\xD0\xB9\xD0\xBE\xD0\xB3\xD1\x83\xD1\x80\xD1\x82\r\n\xD1\x80\xD0\xB0\xD0\xB4\xD1\x83\xD0"
            "\xB3\xD0\xB0\r\n",
            118)},
    EncodedSample{"UTF-16LE without BOM", Detection::Verdict::Known, TextEncoding::Utf16LE, Variant::AsTheyAre,
        QByteArray("<\x04>\x04;\x04>\x04:\x04>\x04\r\x00\n\x00Q\x04;\x04:\x04"
                   "0\x04\r\x00\n\x00\x10\x04@\x04"
                   "1\x04"
                   "C"
                   "\x04"
                   "7\x04\r\x00\n\x00"
                   "1\x04@\x04@\x04\r\x00\n\x00<\x04"
                   "0\x04<\x04"
                   "0\x04\r\x00\n\x00?\x04"
                   "0"
                   "\x04?\x04"
                   "0\x04\r\x00\n\x00:\x04>\x04"
                   "B\x04\r\x00\n\x00G\x04"
                   "5\x04@\x04"
                   "5\x04?\x04"
                   "0\x04"
                   "E"
                   "\x04"
                   "0\x04\r\x00\n\x00"
                   "9\x04>\x04"
                   "3\x04"
                   "C\x04@\x04"
                   "B\x04\r\x00\n\x00@\x04"
                   "0\x04"
                   "4\x04"
                   "C"
                   "\x04"
                   "3\x04"
                   "0\x04\r\x00\n\x00",
            138)},
    EncodedSample{"UTF-16BE without BOM", Detection::Verdict::Known, TextEncoding::Utf16BE, Variant::AsTheyAre,
        QByteArray("\x04<\x04>\x04;\x04>\x04:\x04>\x00\r\x00\n\x04Q\x04;\x04:\x04"
                   "0\x00\r\x00\n\x04\x10\x04@\x04"
                   "1\x04"
                   "C\x04"
                   "7\x00\r\x00\n\x04"
                   "1\x04@\x04@\x00\r\x00\n\x04<\x04"
                   "0\x04<\x04"
                   "0\x00\r\x00\n\x04?\x04"
                   "0"
                   "\x04?\x04"
                   "0\x00\r\x00\n\x04:\x04>\x04"
                   "B\x00\r\x00\n\x04G\x04"
                   "5\x04@\x04"
                   "5\x04?\x04"
                   "0\x04"
                   "E"
                   "\x04"
                   "0\x00\r\x00\n\x04"
                   "9\x04>\x04"
                   "3\x04"
                   "C\x04@\x04"
                   "B\x00\r\x00\n\x04@\x04"
                   "0\x04"
                   "4\x04"
                   "C"
                   "\x04"
                   "3\x04"
                   "0\x00\r\x00\n",
            138)},
    EncodedSample{"KOI8-R", Detection::Verdict::Known, TextEncoding::Koi8R, Variant::AsTheyAre,
        QByteArray(
            "\xCD\xCF\xCC\xCF\xCB\xCF\r\n\xA3\xCC\xCB\xC1\r\n\xE1\xD2\xC2\xD5\xDA\r\n\xC2\xD2\xD2\r\n\xCD\xC1\xCD\xC1"
            "\r\n\xD0\xC1\xD0\xC1\r\n\xCB\xCF\xD4\r\n\xDE\xC5\xD2\xC5\xD0\xC1\xC8\xC1\r\n\xCA\xCF\xC7\xD5\xD2\xD4\r"
            "\n\xD2\xC1\xC4\xD5\xC7\xC1\r\n",
            69)},
    EncodedSample{"CP866", Detection::Verdict::Known, TextEncoding::Cp866, Variant::AsTheyAre,
        QByteArray(
            "\xAC\xAE\xAB\xAE\xAA\xAE\r\n\xF1\xAB\xAA\xA0\r\n\x80\xE0\xA1\xE3\xA7\r\n\xA1\xE0\xE0\r\n\xAC\xA0\xAC\xA0"
            "\r\n\xAF\xA0\xAF\xA0\r\n\xAA\xAE\xE2\r\n\xE7\xA5\xE0\xA5\xAF\xA0\xE5\xA0\r\n\xA9\xAE\xA3\xE3\xE0\xE2\r"
            "\n\xE0\xA0\xA4\xE3\xA3\xA0\r\n",
            69)},
    EncodedSample{"ISO-8859-5", Detection::Verdict::Known, TextEncoding::Iso88595, Variant::AsTheyAre,
        QByteArray(
            "\xDC\xDE\xDB\xDE\xDA\xDE\r\n\xF1\xDB\xDA\xD0\r\n\xB0\xE0\xD1\xE3\xD7\r\n\xD1\xE0\xE0\r\n\xDC\xD0\xDC\xD0"
            "\r\n\xDF\xD0\xDF\xD0\r\n\xDA\xDE\xE2\r\n\xE7\xD5\xE0\xD5\xDF\xD0\xE5\xD0\r\n\xD9\xDE\xD3\xE3\xE0\xE2\r"
            "\n\xE0\xD0\xD4\xE3\xD3\xD0\r\n",
            69)},
    EncodedSample{"UTF-8, a stray byte before the fifth word", Detection::Verdict::Refused, TextEncoding::Utf8,
        Variant::StrayByte,
        QByteArray(
            "\xD0\xBC\xD0\xBE\xD0\xBB\xD0\xBE\xD0\xBA\xD0\xBE\r\n\xD1\x91\xD0\xBB\xD0\xBA\xD0\xB0\r\n\xD0\x90\xD1\x80"
            "\xD0\xB1\xD1\x83\xD0\xB7\r\n\xD0\xB1\xD1\x80\xD1\x80\r\n\xFF\xD0\xBC\xD0\xB0\xD0\xBC\xD0\xB0\r\n\xD0\xBF"
            "\xD0\xB0\xD0\xBF\xD0\xB0\r\n\xD0\xBA\xD0\xBE\xD1\x82\r\n\xD1\x87\xD0\xB5\xD1\x80\xD0\xB5\xD0\xBF\xD0\xB0"
            "\xD1\x85\xD0\xB0\r\n\xD0\xB9\xD0\xBE\xD0\xB3\xD1\x83\xD1\x80\xD1\x82\r\n\xD1\x80\xD0\xB0\xD0\xB4\xD1\x83"
            "\xD0\xB3\xD0\xB0\r\n",
            119)},
    EncodedSample{"five UTF-8 lines, then five Windows-1251", Detection::Verdict::Refused, TextEncoding::Utf8,
        Variant::HalfWindows1251,
        QByteArray(
            "\xD0\xBC\xD0\xBE\xD0\xBB\xD0\xBE\xD0\xBA\xD0\xBE\r\n\xD1\x91\xD0\xBB\xD0\xBA\xD0\xB0\r\n\xD0\x90\xD1\x80"
            "\xD0\xB1\xD1\x83\xD0\xB7\r\n\xD0\xB1\xD1\x80\xD1\x80\r\n\xD0\xBC\xD0\xB0\xD0\xBC\xD0\xB0\r\n\xEF\xE0\xEF"
            "\xE0\r\n\xEA\xEE\xF2\r\n\xF7\xE5\xF0\xE5\xEF\xE0\xF5\xE0\r\n\xE9\xEE\xE3\xF3\xF0\xF2\r\n\xF0\xE0\xE4\xF3"
            "\xE3\xE0\r\n",
            91)},
    EncodedSample{"Windows-1251 in capitals", Detection::Verdict::Known, TextEncoding::Windows1251, Variant::Capitals,
        QByteArray(
            "\xCC\xCE\xCB\xCE\xCA\xCE\r\n\xA8\xCB\xCA\xC0\r\n\xC0\xD0\xC1\xD3\xC7\r\n\xC1\xD0\xD0\r\n\xCC\xC0\xCC"
            "\xC0\r\n\xCF\xC0\xCF\xC0\r\n\xCA\xCE\xD2\r\n\xD7\xC5\xD0\xC5\xCF\xC0\xD5\xC0\r\n\xC9\xCE\xC3\xD3"
            "\xD0\xD2\r\n\xD0\xC0\xC4\xD3\xC3\xC0\r\n",
            69)},
    EncodedSample{"KOI8-R in capitals", Detection::Verdict::Known, TextEncoding::Koi8R, Variant::Capitals,
        QByteArray(
            "\xED\xEF\xEC\xEF\xEB\xEF\r\n\xB3\xEC\xEB\xE1\r\n\xE1\xF2\xE2\xF5\xFA\r\n\xE2\xF2\xF2\r\n\xED\xE1\xED"
            "\xE1\r\n\xF0\xE1\xF0\xE1\r\n\xEB\xEF\xF4\r\n\xFE\xE5\xF2\xE5\xF0\xE1\xE8\xE1\r\n\xEA\xEF\xE7\xF5"
            "\xF2\xF4\r\n\xF2\xE1\xE4\xF5\xE7\xE1\r\n",
            69)},
};
