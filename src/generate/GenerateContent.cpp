#include "generate/GenerateContent.h"

#include "base/AppPaths.h"
#include "base/CheckedWrite.h"
#include "base/Clock.h"
#include "generate/AstroInc.h"
#include "generate/CodesInc.h"
#include "generate/CommandSets.h"
#include "generate/ConfigXml.h"
#include "generate/ScenesInc.h"
#include "generate/DeviceSettings.h"
#include "generate/Mpfs.h"
#include "generate/WebPages.h"
#include "model/ConfigFile.h"
#include "model/Configuration.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <future>
#include <thread>

namespace {

QString native(const QString &p) { return QDir::toNativeSeparators(p); }

// Copies src over dst; false when src exists but the copy fails. The working copies are
// rebuilt on every transfer, so they are written directly (QFile::copy would flush each one
// to disk, which costs more than the whole page filling).
bool copyOver(const QString &src, const QString &dst, QString *error)
{
    QFile in(src);
    if (!QFileInfo(src).isFile())
        return true;
    if (!in.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("Cannot open file \"%1\". %2").arg(native(src), in.errorString());
        return false;
    }
    const QByteArray bytes = in.readAll();
    if (in.error() != QFileDevice::NoError) {
        *error = QStringLiteral("Read error in \"%1\". %2").arg(native(src), in.errorString());
        return false;
    }
    QFile out(dst);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        // A read-only copy left behind: replace it.
        if (!QFile::remove(dst) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            *error = QStringLiteral("Cannot copy \"%1\" to \"%2\"").arg(native(src), native(dst));
            return false;
        }
    }
    return Base::WriteOrRemove(out, bytes, error);
}

// The whole contents of a folder, subfolders included (linked folders are not followed).
bool copyTree(const QString &from, const QString &to, QString *error)
{
    QDir src(from);
    const QFileInfoList entries = src.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot
                                                    | QDir::Hidden | QDir::System);
    for (const QFileInfo &e : entries) {
        const QString target = QDir(to).filePath(e.fileName());
        if (e.isDir()) {
            if (e.isSymLink())
                continue;
            if (!QDir().mkpath(target)) {
                *error = QStringLiteral("Cannot create folder \"%1\"").arg(native(target));
                return false;
            }
            if (!copyTree(e.filePath(), target, error))
                return false;
        } else if (!copyOver(e.filePath(), target, error)) {
            return false;
        }
    }
    return true;
}

bool recreateFolder(const QString &path, QString *error)
{
    QDir d(path);
    if (d.exists() && !d.removeRecursively()) {
        *error = QStringLiteral("Cannot delete folder \"%1\"").arg(native(path));
        return false;
    }
    if (!QDir().mkpath(path)) {
        *error = QStringLiteral("Cannot create folder \"%1\"").arg(native(path));
        return false;
    }
    return true;
}

// Files of the working folder are rebuilt on every transfer: they are written directly,
// without the save-and-rename (and its flush to disk) of the user's own documents.
bool writeWorkFile(const QString &path, const QByteArray &bytes, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        *error = Base::WriteFailureMessage(path, f.errorString());
        return false;
    }
    return Base::WriteOrRemove(f, bytes, error);
}

// config.xml, scenes.inc, codes.inc and astro.inc, in this order; stops at the first
// file that cannot be written. The scene program is built elsewhere meanwhile.
bool writeDescriptionFiles(const QDir &work, const Configuration &cfg, const DeviceSettings &settings,
                           CommandSets &sets, std::future<QByteArray> &scenesInc, QString *error)
{
    return writeWorkFile(work.filePath(QStringLiteral("config.xml")), Generate::GenerateConfigXml(cfg, settings, &sets), error)
        && writeWorkFile(work.filePath(QStringLiteral("scenes.inc")), scenesInc.get(), error)
        && writeWorkFile(work.filePath(QStringLiteral("codes.inc")), Generate::GenerateCodesInc(cfg), error)
        && writeWorkFile(work.filePath(QStringLiteral("astro.inc")), Generate::GenerateAstroInc(settings), error);
}

} // namespace

GenerateResult Generate::GenerateTransferContent(const Configuration &cfg, const DeviceSettings &settings,
                                       const GenerateOptions &options)
{
    GenerateResult r;
    const QDir base(options.baseFolder);
    const QDir program(options.programFolder);
    r.workFolder = base.filePath(QStringLiteral("html_temp"));
    r.cloudFolder = base.filePath(QStringLiteral("cloud"));
    r.imagePath = base.filePath(QStringLiteral("mpfs.bin"));
    const QString themeFolder = program.filePath(QStringLiteral("Theme %1").arg(settings.theme));
    const QString idxCopy = base.filePath(QStringLiteral("HTTPPrint.idx"));
    const QDir work(r.workFolder);

    if (options.baseFolder.isEmpty() || !QDir().mkpath(options.baseFolder)) {
        r.error = QStringLiteral("Cannot create folder \"%1\"").arg(native(options.baseFolder));
        return r;
    }
    // Without the theme there would be no web interface at all.
    if (!QFileInfo(themeFolder).isDir()) {
        r.error = QStringLiteral("The theme folder \"%1\" does not exist").arg(native(themeFolder));
        return r;
    }

    // Every actuator is encoded once, for the pages and the description files alike, and
    // the configuration copy is built, both while the theme's files are copied.
    CommandSets sets(Generate::ToEncoderContext(settings));
    std::future<void> prepared = std::async(std::launch::async, [&] { sets.prepare(cfg.actuators); });
    std::future<QByteArray> configCopy =
        std::async(std::launch::async, [&] { return Model::SaveConfigurationToBytes(cfg); });

    // Working folder with the theme's files.
    if (!recreateFolder(r.workFolder, &r.error) || !copyTree(themeFolder, r.workFolder, &r.error))
        return r;
    // Pictures and the variable list.
    const auto picture = [&](const char *name) {
        return AppPaths::dataFile(options.userFolder, options.programFolder,
                                  QStringLiteral("Theme %1/pic/").arg(settings.theme) + QLatin1String(name));
    };
    if (!copyOver(picture("back.jpg"), work.filePath(QStringLiteral("back.jpg")), &r.error)
        || !copyOver(picture("fuel.jpg"), work.filePath(QStringLiteral("fuel.jpg")), &r.error))
        return r;
    const QString idxShipped = program.filePath(QStringLiteral("MPFS/HTTPPrint.idx"));
    if (!QFileInfo(idxShipped).isFile()) {
        r.error = QStringLiteral("Cannot open file \"%1\". The file does not exist").arg(native(idxShipped));
        return r;
    }
    if (!copyOver(idxShipped, idxCopy, &r.error))
        return r;

    // The description files (config.xml and the scene program each on a thread of its
    // own) are built while this thread fills the pages; all of them only read the
    // configuration and the prepared command sets.
    prepared.get();
    std::future<QByteArray> scenesInc =
        std::async(std::launch::async, [&] { return Generate::GenerateScenesInc(cfg, settings, &sets); });
    QString sideError;
    std::thread side([&] { writeDescriptionFiles(work, cfg, settings, sets, scenesInc, &sideError); });
    struct Join
    {
        std::thread &t;
        ~Join() { if (t.joinable()) t.join(); }
    } join{side};

    // Backup files of the theme never reach the gateway.
    const QStringList baks = work.entryList({QStringLiteral("*.bak")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &b : baks)
        QFile::remove(work.filePath(b));

    // Cloud page folder.
    if (!recreateFolder(r.cloudFolder, &r.error)
        || !copyOver(program.filePath(QStringLiteral("cloud/index.htm")),
                     QDir(r.cloudFolder).filePath(QStringLiteral("index.htm")), &r.error))
        return r;

    // Pages.
    PageRunState localPages;
    PageRunState &pages = options.pages ? *options.pages : localPages;
    pages.messages.clear(); // messages are per transfer, the zone counter is not
    PageInputs in;
    in.programFolder = options.programFolder;
    in.userFolder = options.userFolder;
    in.workFolder = r.workFolder;
    in.dynDnsAddress = settings.dynDnsAddress;
    in.noAnimations = settings.noAnimations;
    in.showFuel = settings.showFuel;
    in.cameraTiles = settings.cameraTiles;
    in.encoder = sets.context();
    in.commandSets = &sets;
    ZoneBlockCache zoneBlocks;
    in.zoneBlocks = &zoneBlocks;
    for (const char *page : {"index.htm", "marker.htm", "chart.htm"})
        if (!Generate::FillPageTemplate(work.filePath(QLatin1String(page)), settings.theme, cfg, in, pages, &r.error))
            return r;
    if (!Generate::FillPageTemplate(QDir(r.cloudFolder).filePath(QStringLiteral("index.htm")), 2, cfg, in, pages, &r.error))
        return r;
    r.messages = pages.messages;

    side.join();
    if (!sideError.isEmpty()) {
        r.error = sideError;
        return r;
    }
    // The configuration copy the gateway keeps.
    if (!writeWorkFile(work.filePath(QStringLiteral("config.hbc")), configCopy.get(), &r.error))
        return r;

    // The image.
    QList<QByteArray> variables;
    if (!Generate::ReadHttpPrintIdx(idxCopy, &variables, &r.error))
        return r;
    const Clock &clock = options.clock ? *options.clock : Clock::system();
    MpfsBuildResult image = Generate::BuildMpfsImage(r.workFolder, variables, clock, r.imagePath);
    if (!image.ok) {
        r.error = image.error;
        return r;
    }
    r.imageSize = image.image.size();
    r.imageFiles = image.fileCount;
    r.ok = true;
    if (r.imageSize >= Mpfs::kMaxImageSize) {
        r.tooLarge = true;
        r.error = QString::fromUtf8(kImageTooLargeMessage);
    }
    return r;
}
