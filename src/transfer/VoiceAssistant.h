#pragma once
// The description of everything the voice assistant may address (manual scenes,
// actuators, doorbells, loudspeakers, zones with a temperature sensor) as one JSON text in
// the assistant's discovery vocabulary, and its upload to the cloud service.
#include <QByteArray>
#include <QString>

class Configuration;
struct EncoderContext;

namespace Transfer {
// The endpoints of cfg; mac is the setup window's MAC label, email the voice-assistant
// e-mail as entered.
QString BuildVoiceAssistantDescription(const Configuration &cfg, const EncoderContext &ctx,
                                       const QString &macLabel, const QString &email);

// Friendly names lose every double quote and apostrophe.
QString CleanFriendlyName(const QString &name);

// "configuration=" + the description with apostrophes doubled, percent-encoded.
QByteArray VoiceAssistantBody(const QString &description);
// base + "/alexa/getskillconfig.php?mac=...&email=...&save".
QString VoiceAssistantPath(const QString &macLabel, const QString &email);
} // namespace Transfer

struct VoiceAssistantUpload
{
    QString baseUrl;     // the cloud service
    QString macLabel;
    QString email;       // empty: nothing is sent
    QString description; // BuildVoiceAssistantDescription
    int timeoutMs = 10000;
};
namespace Transfer {
// Empty on success (the answer begins with "save ok"), else the answer or the error
// message. Does nothing and returns empty text when the e-mail is empty.
QString UploadVoiceAssistantDescription(const VoiceAssistantUpload &upload);
} // namespace Transfer
