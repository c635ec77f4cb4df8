/*
 * Turns the setup fields into one command text, sends it and stores the values. BuildSetupCommand
 * appends the parameters of each group that is marked or shown, stopping at the first failed
 * check. ApplySetup runs it, adds the saving and reconnect parameters, calls the given send
 * function and then writes the fields to settings and credential store. Fields and marks are
 * passed by reference and changed on the way, so the caller sees trimmed texts, filled defaults
 * and cleared marks afterwards.
 */
#include "link/SetupCommand.h"

#include "base/CredentialStore.h"
#include "base/IniFile.h"
#include "base/Messages.h"
#include "base/Secrets.h"
#include "base/UrlEncoding.h"
#include "link/AccessData.h"
#include "link/Astro.h"
#include "link/WhoAmI.h"

#include <openssl/evp.h>

namespace {
const QString kCheckInput = QStringLiteral("Bitte prüfen Sie Ihre Eingaben!");
const QString kPassTooShort = QStringLiteral("Das Kennwort muss mind. 8 Zeichen lang sein!");
const QString kLoginTooShort = QStringLiteral("Der Benutzername muss mind. 8 Zeichen lang sein!");

SetupCommandResult fail(const QString &message, SetupPage page)
{
    ShowMessageBox(message);
    SetupCommandResult r;
    r.ok = false;
    r.page = page;
    return r;
}

QString octets(const std::array<QString, 4> &v)
{
    QStringList parts;
    // Each part is rewritten as a plain number: "007" becomes "7", while blank or non-numeric text
    // becomes "0".
    for (const QString &o : v)
        parts << (o.trimmed().isEmpty() ? QStringLiteral("0") : QString::number(o.trimmed().toInt()));
    return parts.join(QLatin1Char('.'));
}

QString twoDigits(int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }
}

QString Link::Wpa2PreSharedKey(const QString &passphrase, const QString &ssid)
{
    const QByteArray pass = passphrase.toUtf8();
    const QByteArray salt = ssid.toUtf8();
    unsigned char key[32];
    // The network name is the salt, so the same passphrase gives a different key for another name.
    // A failing OpenSSL call yields an empty text.
    if (PKCS5_PBKDF2_HMAC_SHA1(pass.constData(), int(pass.size()), reinterpret_cast<const unsigned char *>(salt.constData()),
                               int(salt.size()), 4096, int(sizeof key), key) != 1)
        return {};
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(key), sizeof key).toHex());
}

bool Link::LooksLikeEmail(const QString &t)
{
    return t.contains(QLatin1Char('@')) && t.contains(QLatin1Char('.')) && !t.contains(QLatin1Char(' '));
}

SetupCommandResult Link::BuildSetupCommand(SetupFields &f, SetupMarks &marks, std::optional<SetupPage> shown,
                                     const SetupEnvironment &env)
{
    // An empty `shown` equals no page, so then the marks alone decide.
    auto wanted = [&](bool mark, SetupPage page) { return mark || shown == page; };
    QString t;

    const bool access = wanted(marks.access, SetupPage::Weiteres);
    if (access) {
        // Both filled or both empty is accepted; the comparison catches exactly one being empty.
        if (f.loginName.isEmpty() != f.loginPass.isEmpty())
            return fail(QStringLiteral("Bitte Login und Pass ausfüllen!"), SetupPage::Weiteres);
        // The fields take only the codes 48..122, so the values go as typed.
        t += QStringLiteral("&LOGINNAME=") + f.loginName + QStringLiteral("&LOGINPASS=") + f.loginPass;
        t += QStringLiteral("&HTTPPORT=") + f.port + QStringLiteral("&gmt=") + QString::number(f.gmt);
        t += QStringLiteral("&ledoff=") + QLatin1Char(f.ledsOff ? '1' : '0');
        t += QStringLiteral("&mylat=") + f.latitude + QStringLiteral("&mylon=") + f.longitude;
        t += QStringLiteral("&udns=") + QLatin1Char(f.useDns ? '1' : '0');
        t += QStringLiteral("&logging=") + QLatin1Char(f.logging ? '1' : '0');
    }

    const bool temperature = wanted(marks.temperature, SetupPage::Temperature);
    if (temperature) {
        // Channels 0 to 10 are sent together, each correction limited to -100..100: 150 goes out
        // as 100.
        for (int n = 0; n <= 10; ++n)
            t += QStringLiteral("&toch%1=%2").arg(n).arg(qBound(-100, f.tempCorrection[size_t(n)], 100));
        t += QStringLiteral("&chenabled=%1").arg(f.chartMask());
        t += QStringLiteral("&chhead=%1").arg(f.headChannel);
    }

    // This group has no mark, so its addresses are sent only while its page is the shown one.
    // Empty addresses pass and are sent empty.
    if (shown == SetupPage::Email) {
        for (const QString *a : {&f.email1, &f.email2, &f.emailFrom})
            if (!a->isEmpty() && !Link::LooksLikeEmail(*a))
                return fail(kCheckInput, SetupPage::Email);
        t += QStringLiteral("&email1=") + PercentEncode(f.email1) + QStringLiteral("&email2=") + PercentEncode(f.email2)
            + QStringLiteral("&from=") + PercentEncode(f.emailFrom);
    }

    const bool wifi = wanted(marks.wifi, SetupPage::Wlan);
    if (wifi) {
        // Trimming happens in the fields themselves, so the length check, the key derivation, the
        // sent name and the saved values all use the same text.
        f.ssid = f.ssid.trimmed();
        f.passphrase = f.passphrase.trimmed();
        // Stops without a message of its own, unlike the checks that go through fail().
        if (env.requireDevice && !env.requireDevice())
            return {false, SetupPage::Wlan, {}};
        if (f.ssid.isEmpty())
            return fail(kCheckInput, SetupPage::Wlan);
        if (f.passphrase.size() < 8)
            return fail(kPassTooShort, SetupPage::Wlan);
        // Blank octets are replaced in the fields too, so what is saved matches what is sent.
        for (auto *group : {&f.ip, &f.subnet, &f.gateway, &f.dns})
            for (QString &o : *group)
                if (o.trimmed().isEmpty())
                    o = QStringLiteral("0");
        if (f.port.trimmed().isEmpty())
            f.port = QStringLiteral("80");
        const QString address = octets(f.ip);
        // The conditions run from cheap to slow: the ping happens only for a manual address other
        // than the selected gateway's, which would naturally answer itself.
        if (f.manualIp && address != env.selectedAddress && env.ping && env.ping(address)) {
            Messages::Request q;
            q.text = QStringLiteral("Diese IP scheint bereits belegt zu sein! Möchten Sie fortfahren?");
            q.kind = Messages::Kind::Warning;
            q.buttons = Messages::YesButton | Messages::NoButton;
            // No is the default, and any answer but Yes leaves the marks set, so the group is
            // included again next time.
            q.defaultAnswer = Messages::Answer::No;
            if (Messages::show(q) != Messages::Answer::Yes)
                return {false, SetupPage::Wlan, {}};
        }
        // The other groups begin with "&" but this one does not, so a separator is needed only
        // when something precedes it.
        if (!t.isEmpty())
            t += QLatin1Char('&');
        t += QStringLiteral("NETTYPE=infra");
        if (f.manualIp)
            t += QStringLiteral("&DHCPCL=disabled&IPADDR=") + address + QStringLiteral("&SUBNET=") + octets(f.subnet)
                + QStringLiteral("&GATEWAY=") + octets(f.gateway) + QStringLiteral("&DNS1=") + octets(f.dns);
        else
            t += QStringLiteral("&DHCPCL=enabled");
        // The key is derived from the plain network name, not its percent-encoded form. Only the
        // derived key enters the command, never the passphrase.
        t += QStringLiteral("&SSID=") + PercentEncode(f.ssid) + QStringLiteral("&SECTYPE=WPA2&WPA2KEY=")
            + Link::Wpa2PreSharedKey(f.passphrase, f.ssid);
        const QTime tm = env.now.time();
        const QDate d = env.now.date();
        t += QStringLiteral("&settime=") + twoDigits(tm.hour()) + QLatin1Char(':') + twoDigits(tm.minute())
            + QLatin1Char(':') + twoDigits(tm.second());
        t += QStringLiteral("&dst=%1").arg(IsSummerTime(env.now) ? 1 : 0);
        // Qt counts Monday as 1 and Sunday as 7; the remainder turns Sunday into 0 and keeps the
        // others.
        t += QStringLiteral("&wday=%1").arg(d.dayOfWeek() % 7);
        // The month is sent counting from 0, so December goes out as 11.
        t += QStringLiteral("&setdate=%1.%2.%3").arg(d.day()).arg(d.month() - 1).arg(d.year(), 4, 10, QLatin1Char('0'));
    }

    const bool cloud = wanted(marks.cloud, SetupPage::Cloud);
    if (cloud) {
        if (!f.amzEmail.isEmpty() && !Link::LooksLikeEmail(f.amzEmail))
            return fail(kCheckInput, SetupPage::Cloud);
        if (!f.cloudLogin.isEmpty() && f.cloudLogin.size() < 8)
            return fail(kLoginTooShort, SetupPage::Cloud);
        // The password length matters only when a login is given; with an empty login the password
        // is dropped below.
        if (!f.cloudLogin.isEmpty() && f.cloudPassword.size() < 8)
            return fail(kPassTooShort, SetupPage::Cloud);
        // The gateway passes both on in a URL of its own, hence the second round.
        t += QStringLiteral("&amzemail=") + PercentEncode(PercentEncode(f.amzEmail));
        t += QStringLiteral("&cloudlogin=") + PercentEncode(PercentEncode(f.cloudLogin));
        // The password is not part of the command. Clearing it in the fields affects what
        // ApplySetup stores and makes its cloudButton false.
        if (f.cloudLogin.isEmpty())
            f.cloudPassword.clear();
    }

    // Marks are cleared only once the whole text stands.
    if (access)
        marks.access = false;
    if (temperature)
        marks.temperature = false;
    // The reconnect mark outlives this call: ApplySetup turns it into "&CONNECT" and then resets
    // it.
    if (wifi) {
        marks.wifi = false;
        marks.reconnect = true;
    }
    if (cloud)
        marks.cloud = false;
    SetupCommandResult r;
    r.text = t;
    return r;
}

SetupApplyResult Link::ApplySetup(SetupFields &f, SetupMarks &marks, std::optional<SetupPage> shown,
                            const SetupEnvironment &env, bool cloudEntry, IniFile &ini, CredentialStore &store,
                            const std::function<bool(const QString &)> &send)
{
    SetupApplyResult r;
    // Shows one message naming the values that could not be stored for good; an empty list shows
    // nothing.
    auto remember = [&](const QStringList &refused) {
        if (!refused.isEmpty())
            Base::ShowTranslatedMessage(Link::NotRememberedText(refused));
    };
    // This branch builds and sends no command, and it leaves the marks and other settings alone.
    if (cloudEntry) {
        r.cloudEntry = true;
        ini.writeString(QStringLiteral("Cloud"), QStringLiteral("Login"), f.cloudLogin);
        // An empty password deletes the stored one. A successful write to a store that is not
        // persistent is still reported, since the value would not last.
        if (f.cloudPassword.isEmpty())
            store.remove(Secrets::kCloudPassword);
        else if (!store.write(Secrets::kCloudPassword, f.cloudPassword) || !store.persistent())
            remember({Secrets::kCloudPassword});
        r.cloudButton = !f.cloudLogin.isEmpty() && !f.cloudPassword.isEmpty();
        return r;
    }
    const SetupCommandResult built = Link::BuildSetupCommand(f, marks, shown, env);
    // A failed check returns before anything is sent or saved.
    if (!built.ok) {
        r.ok = false;
        r.page = built.page;
        return r;
    }
    // With no group to send, the result stays ok and the fields are still saved below. A pending
    // reconnect mark then waits for the next command.
    if (!built.text.isEmpty()) {
        r.command = built.text + QStringLiteral("&SAVECONF");
        if (marks.reconnect) {
            r.command += QStringLiteral("&CONNECT");
            r.reconnect = true;
            marks.reconnect = false;
        }
        r.sent = true;
        // Without a send function the command counts as sent but not delivered, which makes the
        // result not ok.
        r.delivered = send ? send(r.command) : false;
        r.ok = r.delivered;
        if (r.delivered) {
            // The current data is read first so that only login, password and port change. After a
            // failed send it stays untouched, although the fields are saved either way.
            AccessData a = CurrentAccess::get();
            a.login = f.loginName;
            a.password = f.loginPass;
            a.port = f.port;
            CurrentAccess::set(a);
        }
    }
    remember(Link::SaveSetupFields(ini, store, f));
    r.cloudButton = !f.cloudLogin.isEmpty() && !f.cloudPassword.isEmpty();
    return r;
}

QString Link::TestMailCommand(const SetupFields &f)
{
    // The first address is required; the second may be empty but is checked when filled.
    const bool first = !f.email1.isEmpty() && f.email1.contains(QLatin1Char('@')) && f.email1.contains(QLatin1Char('.'));
    const bool second = f.email2.isEmpty() || (f.email2.contains(QLatin1Char('@')) && f.email2.contains(QLatin1Char('.')));
    if (!first || !second) {
        ShowMessageBox(kCheckInput);
        return {};
    }
    return QStringLiteral("&email1=") + PercentEncode(f.email1) + QStringLiteral("&email2=") + PercentEncode(f.email2)
        + QStringLiteral("&from=") + PercentEncode(f.emailFrom) + QStringLiteral("&smtptest");
}

QString Link::PlainMac(const QString &mac)
{
    return mac.toLower().remove(QLatin1Char('-'));
}

QString Link::DynDnsLabel(const QString &mac, const QString &domain)
{
    return QStringLiteral("http://") + Link::PlainMac(mac) + QLatin1Char('.') + domain;
}

QString Link::DynDnsDomain(const IniFile &ini)
{
    return ini.readString(QStringLiteral("Cloud"), QStringLiteral("DNS Domain")).trimmed();
}

// A value that is present but empty still overwrites its field; only an absent one leaves it
// alone.
void Link::ApplyWhoAmIToSetup(SetupFields &f, const WhoAmIReply &r)
{
    if (r.port)
        f.port = *r.port;
    if (r.login)
        f.loginName = *r.login;
    if (r.password)
        f.loginPass = *r.password;
    // The gateway's own network name is skipped so that it does not replace the entered one.
    // Longer names are cut to 32 characters after the comparison.
    if (r.ssid && *r.ssid != QLatin1String("Domora"))
        f.ssid = r.ssid->left(32);
    if (r.dynamicDns)
        f.useDns = *r.dynamicDns;
    if (r.logging)
        f.logging = *r.logging;
}
