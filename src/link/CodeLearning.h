#pragma once
// Code learning through the gateway: the command and caption of each kind, the bars of the
// code picture, Homematic frame matching, and the import of a Pronto hex text. All pure
// functions of their inputs; the learning window (TForm21) shows what they return.
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace Link {

enum class LearnKind { Infrared, Rf433, Rf868, Homematic };

// "learnir", "learn433", "learn868", "learnhm".
QString LearningCommand(LearnKind kind);
// "stoplearn".
QString StopLearningCommand();
// The German window caption: "Infrarot lernen", "433 MHz lernen", ...
QString LearningCaption(LearnKind kind);

// ---------------------------------------------------------------- code picture

// One bar of the code picture: one pixel wide at x, from top down to bottom (both drawn).
struct CodeBar
{
    int x = 0;
    int top = 0;
    int bottom = 0;
    int red = 0, green = 0, blue = 0;
    bool operator==(const CodeBar &) const = default;
};

// The bars of a learned code text (hexadecimal values separated by ","; one trailing ","
// is ignored; a value that is not hexadecimal counts as 0) in a picture of the given size.
// Empty when the largest half-value is 0. Values past the picture's right edge are left out.
QList<CodeBar> CodeBars(const QString &code, int width = 391, int height = 45);

// ---------------------------------------------------------------- Homematic

constexpr int MaxHomematicFrameBytes = 21;

// The bytes of a frame text ("hmraw=" already removed): hexadecimal bytes separated by ","
// (one trailing "," ignored; a byte that is not hexadecimal counts as 0). nullopt for a
// frame of more than 21 bytes, an empty frame or a value above FF.
std::optional<QList<int>> ParseHomematicFrame(const QString &text);

// Two presses of the same button: the frames match when they have the same length, their
// bytes 2, 4, 5, 6, 7, 8 and 9 are equal and byte 11 differs (the press counter). The
// masked code then holds each byte as upper-case hex without leading zero where both agree
// and "*" where they differ, joined by ","; nullopt when they do not match (or a frame is
// refused by ParseHomematicFrame or too short to hold byte 11).
std::optional<QString> MatchHomematicFrames(const QString &first, const QString &second);

// ---------------------------------------------------------------- Pronto

// Longest clipboard text the import looks at; a Pronto code of 384 words plus the header is
// about 2 KB, so anything larger is not one and is refused without being split.
constexpr int MaxProntoTextLength = 16384;
// Longest once sequence (words) the gateway's learned-code buffer takes.
constexpr int MaxProntoWords = 384;

enum class ProntoStatus {
    Ok,
    Empty,          // nothing in the clipboard
    TooShort,       // fewer than 5 words
    NoSequences,    // both sequence lengths 0 (or nothing left to write)
    Incomplete,     // the header announces more words than the text holds
    TooLong,        // text over MaxProntoTextLength, or a once sequence over 384 words
};

struct ProntoImport
{
    ProntoStatus status = ProntoStatus::Empty;
    QString code; // the learned-code text ("64,13,...,"), only with Ok
};

// Reads a Pronto hex text (words separated by blanks, line breaks or ","; a word that is
// not hexadecimal, or above FFFF, counts as 0). f = w1 · 0.241246 / 25; once sequence K = 2 · w2 words,
// repeat sequence M = 2 · w3 words; every word becomes trunc(w · f) (25 µs units). The code
// is the once sequence followed by the repeat sequence r = (384 − K) div M times (r = 1
// without repeat sequence); the first K + (r − 1) · M values are written, each in upper-case
// hex followed by ",". Reads only what the text holds.
ProntoImport ImportPronto(const QString &text);

// The German message for a refused import (empty for Ok). Empty clipboard: "Bitte kopieren
// Sie den Hex Code in die Zwischenablage!".
QString ProntoRejectionText(ProntoStatus status);

} // namespace Link
