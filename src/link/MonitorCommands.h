#pragma once
// The receiver settings' and the infrared reception check's texts and values, apart from
// their windows.
#include <QString>
#include <optional>

namespace ReceiverSettings {
constexpr int MinThreshold = -36; // dB
constexpr int MaxThreshold = 24;
constexpr int SendDelayMs = 500;  // after the last slider change
}

namespace IrCheck {
constexpr int MaxLevel = 25;
constexpr int KeyRise = 10;  // a received key lifts the level bar
constexpr int DecayStep = 5; // each decay tick lowers it
constexpr int DecayMs = 100;
}

namespace Link {
// "43342=" + 0 (433.92 MHz) or 1 (433.42 MHz, INSTA) + "&rfth433=" + a + "&rfth868=" + b.
QString ReceiverThresholdCommand(bool insta, int threshold433, int threshold868);
// What closing the receiver settings sends: stored on the gateway, reception LED off.
QString ReceiverCloseCommand(bool insta);
// A threshold value of a WhoAmI reply (the text after "Th433"/"Th868") as dB within the
// sliders' range; nothing for a missing or unreadable value.
std::optional<int> ThresholdFromReply(const std::optional<QString> &text);
// The level bar after a received key and after a decay tick.
int IrLevelAfterKey(int level);
int IrLevelAfterDecay(int level);
// The key shown for an "ircheck=" message: the three characters after the prefix.
QString IrCheckKey(const QString &valueAfterPrefix);
} // namespace Link
