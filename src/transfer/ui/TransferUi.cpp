#include "transfer/ui/TransferUi.h"

#include "base/AppPaths.h"
#include "base/CredentialStore.h"
#include "base/IniFile.h"
#include "base/Translate.h"
#include "base/Messages.h"
#include "generate/DeviceSettings.h"
#include "generate/WebPages.h"
#include "link/AccessData.h"
#include "link/DeviceList.h"
#include "link/GatewayClient.h"
#include "transfer/CloudPath.h"
#include "transfer/CloudTransfer.h"
#include "transfer/TransferConstants.h"
#include "transfer/TransferPipeline.h"
#include "transfer/ui/TForm24.h"
#include "transfer/ui/TForm5.h"

#include <QPointer>
#include <QPushButton>

namespace {
std::function<TransferSetupValues()> g_setup;
std::function<void(const QString &, const QString &)> g_macSink;
TransferShell g_shell;
QPointer<QWidget> g_main;

PageRunState &pages()
{
    static PageRunState state; // the zone counter runs on from transfer to transfer
    return state;
}

void setButtons(bool transfer, bool browser)
{
    if (!g_main)
        return;
    if (QPushButton *b = g_shell.transferButton)
        b->setEnabled(transfer);
    if (QPushButton *b = g_shell.browserButton)
        b->setEnabled(browser);
}

TransferHooks pipelineHooks()
{
    TransferHooks h;
    h.message = [](const QString &text, int number) { ShowMessageBox(text, ShowMessages::Number(number)); };
    h.requireDevice = [] { return RequireDevice(); };
    h.save = [] { return g_main && g_shell.save ? g_shell.save() : false; };
    h.selectEntryContaining = [](const QString &text) -> QString {
        DeviceListModel &list = DeviceListModel::instance();
        for (int row = 0; row < list.entries().size(); ++row) {
            if (list.entries()[row].text.contains(text)) {
                list.select(row);
                return list.entries()[row].text;
            }
        }
        return QString();
    };
    h.buttons = setButtons;
    return h;
}
}

void SetTransferSetupProvider(std::function<TransferSetupValues()> provider) { g_setup = std::move(provider); }
void SetTransferMacSink(std::function<void(const QString &, const QString &)> sink) { g_macSink = std::move(sink); }

TransferPipeline &TransferPipelineInstance()
{
    static TransferPipeline *p = [] {
        auto *pipeline = new TransferPipeline(pipelineHooks());
        QObject::connect(pipeline, &TransferPipeline::hintChanged, pipeline, [](const QString &address) {
            if (g_main && g_shell.transferButton)
                g_shell.transferButton->setToolTip(address);
        });
        return pipeline;
    }();
    return *p;
}

TForm5 &TransferProgressWindow()
{
    // Owned by the main window; made again should a later main window need it.
    static QPointer<TForm5> w;
    if (!w) {
        auto *f = new TForm5(TransferPipelineInstance(), g_main.data());
        f->enableTransferButton = [] {
            if (g_main && g_shell.transferButton)
                g_shell.transferButton->setEnabled(true);
        };
        f->enableBrowserButton = [] {
            if (g_main && g_shell.browserButton)
                g_shell.browserButton->setEnabled(true);
        };
        w = f;
    }
    return *w;
}

TForm24 &CloudProgressWindow()
{
    static QPointer<TForm24> w;
    if (!w)
        w = new TForm24(g_main.data());
    return *w;
}

void RunTransfer(const TransferShell &shell)
{
    g_shell = shell;
    g_main = shell.window;
    TransferProgressWindow(); // exists before the pipeline reports
    const IniFile ini = IniFile::harbix();
    TransferRequest req;
    req.cfg = shell.cfg;
    req.settings = LoadDeviceSettings(ini, *shell.cfg, &CredentialStore::instance());
    req.selectedEntry = DeviceListModel::instance().currentText();
    req.access = CurrentAccess::get();
    req.settings.selectedDevice = req.selectedEntry;
    req.settings.httpPort = req.access.port;
    const TransferSetupValues setup = g_setup ? g_setup() : TransferSetupValues{};
    req.settings.firmwareShown = setup.firmwareShown;
    req.macLabel = setup.macLabel;
    req.wlanSelected = setup.wlanKnown ? setup.wlanSelected : req.settings.ssid;
    req.serviceNetwork = ini.readString(Transfer::kConfigSection, Transfer::kServiceNetworkKey);
    req.cloudBaseUrl = ini.readString(Transfer::kCloudSection, Transfer::kCloudBaseKey).trimmed();
    req.baseFolder = AppPaths::settingsFolder();
    req.programFolder = AppPaths::programFolder();
    req.pages = &pages();

    TransferPipeline &pipeline = TransferPipelineInstance();
    if (pipeline.start(req) != TransferPipeline::Outcome::CloudPath)
        return;

    CloudPathRequest c;
    c.cfg = req.cfg;
    c.settings = req.settings;
    c.cloudBaseUrl = req.cloudBaseUrl;
    c.dnsDomain = ini.readString(Transfer::kCloudSection, Transfer::kDnsDomainKey);
    c.baseFolder = req.baseFolder;
    c.programFolder = req.programFolder;
    c.pages = req.pages;
    CloudPathHooks h;
    h.message = [](const QString &text, int number) { ShowMessageBox(text, ShowMessages::Number(number)); };
    h.askOkCancel = [](const QString &question) {
        Messages::Request r;
        r.text = question;
        r.translated = true;
        r.kind = Messages::Kind::Question;
        r.buttons = Messages::OkButton | Messages::CancelButton;
        r.defaultAnswer = Messages::Answer::Cancel;
        return Messages::show(r) == Messages::Answer::Ok;
    };
    h.showMac = [](const QString &mac, const QString &dns) {
        if (g_macSink)
            g_macSink(mac, dns);
    };
    h.showWindow = [](const QString &login) { CloudProgressWindow().showFor(login); };
    h.box = [](int b, bool on) { CloudProgressWindow().setBox(b, on); };
    h.finished = [] { CloudProgressWindow().startCloseTimer(); };
    h.buttons = setButtons;
    RunCloudPath(c, h);
}

