/*
 * Starts a transfer for the main window. RunTransfer copies the caller's TransferShell into state
 * shared by this file, builds the request from the stored settings, has the differences confirmed
 * and hands it to the LAN pipeline; the cloud path follows only when the pipeline answers
 * CloudPath. The pipeline and the progress windows are built on first use, and their callbacks
 * read the shared state at the moment they fire, so they follow the latest shell. That state must
 * therefore be set before the pipeline starts.
 */
#include "transfer/ui/TransferUi.h"

#include "base/AppPaths.h"
#include "base/CredentialStore.h"
#include "base/IniFile.h"
#include "base/Translate.h"
#include "generate/DeviceSettings.h"
#include "generate/WebPages.h"
#include "link/DeviceList.h"
#include "link/GatewayTarget.h"
#include "transfer/CloudPath.h"
#include "transfer/CloudTransfer.h"
#include "transfer/TransferConstants.h"
#include "transfer/TransferHistory.h"
#include "transfer/TransferPipeline.h"
#include "transfer/ui/TForm24.h"
#include "transfer/ui/TForm5.h"

#include <QPointer>
#include <QPushButton>
#include <QScopedValueRollback>

namespace {
std::function<TransferSetupValues()> g_setup;
std::function<void(const QString &, const QString &)> g_macSink;
std::function<void(const QString &)> g_selectEntry;
TransferShell g_shell;
// Turns null when the main window is destroyed. The buttons in g_shell are raw pointers, so code
// that uses them later tests g_main first.
QPointer<QWidget> g_main;
// The cloud path runs on this thread and lets the event loop turn while it waits for the
// service; a click on "Übertragen" meanwhile must not start a second transfer inside it.
bool g_cloudRunning = false;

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

// The hooks capture nothing and look at the shared state when called, so the pipeline, built once,
// also serves a shell passed later.
TransferHooks pipelineHooks()
{
    TransferHooks h;
    h.save = [] { return g_main && g_shell.save ? g_shell.save() : false; };
    h.selectEntryContaining = [](const QString &text) -> QString {
        DeviceListModel &list = DeviceListModel::instance();
        for (int row = 0; row < list.entries().size(); ++row) {
            // The first entry that contains the text wins; with several matches the list order
            // decides.
            if (list.entries()[row].text.contains(text)) {
                // Copied before the selection runs, so the returned text does not depend on what
                // the selection does to the list.
                const QString entry = list.entries()[row].text;
                if (g_selectEntry)
                    g_selectEntry(entry);
                else
                    list.select(row);
                return entry;
            }
        }
        return QString();
    };
    h.setupValues = [] { return g_setup ? g_setup() : TransferSetupValues{}; };
    h.buttons = setButtons;
    return h;
}
}

void SetTransferSetupProvider(std::function<TransferSetupValues()> provider) { g_setup = std::move(provider); }
void SetTransferMacSink(std::function<void(const QString &, const QString &)> sink) { g_macSink = std::move(sink); }
void SetTransferEntrySelector(std::function<void(const QString &)> selector) { g_selectEntry = std::move(selector); }

TransferPipeline &TransferPipelineInstance()
{
    // The lambda runs once, so the two signals are connected once however often the instance is
    // asked for. Nothing here deletes the pipeline; it stays until the process ends.
    static TransferPipeline *p = [] {
        auto *pipeline = new TransferPipeline(pipelineHooks());
        QObject::connect(pipeline, &TransferPipeline::historyNotice, pipeline, [](const QString &text) {
            if (g_main && g_shell.status)
                g_shell.status(text);
        });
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
    // The QPointer is null on the first call and again after the main window has deleted its
    // child. g_main must be set by then, or the window gets no parent.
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
    // Leaves before g_shell is replaced, so the cloud transfer already running keeps its own
    // buttons and callbacks.
    if (g_cloudRunning)
        return;
    // Set before the progress window is made, which takes g_main as its parent, and before the
    // pipeline can call a hook.
    g_shell = shell;
    g_main = shell.window;
    TransferProgressWindow(); // exists before the pipeline reports
    const IniFile ini = IniFile::harbix();
    // shell.cfg is dereferenced here without a test, so the caller must pass a configuration.
    TransferRequest req = Transfer::BuildTransferRequest(ini, CredentialStore::instance(), *shell.cfg, Link::CurrentGatewayTarget(),
                                               AppPaths::settingsFolder(), AppPaths::programFolder(),
                                               g_setup ? g_setup() : TransferSetupValues{});
    req.pages = &pages();
    // The lists are stored only when the program closes; the push carries what they show.
    if (shell.mode433 >= 0)
        req.settings.mode433 = shell.mode433;
    if (shell.mode868 >= 0)
        req.settings.mode868 = shell.mode868;

    // What the transfer changes against the last one to this gateway, before anything is done.
    if (req.gateway.selected() && !req.gateway.isCloud() && !TransferPipelineInstance().running()
        && !Transfer::ConfirmDifferencesBeforeTransfer(*shell.cfg, req.baseFolder, req.gateway.hostWithPort(), req.macLabel))
        return;
    TransferPipeline &pipeline = TransferPipelineInstance();
    // Every other outcome ends here; what the LAN run has to report comes through its hooks and
    // signals.
    if (pipeline.start(req) != TransferPipeline::Outcome::CloudPath)
        return;

    CloudPathRequest c;
    // Assigns just the TransferContentRequest part of c; the cloud address and the DNS domain are
    // filled in separately below.
    static_cast<TransferContentRequest &>(c) = req;
    c.cloudBaseUrl = req.cloudBaseUrl;
    c.dnsDomain = ini.readString(Transfer::kCloudSection, Transfer::kDnsDomainKey);
    CloudPathHooks h;
    h.showMac = [](const QString &mac, const QString &dns) {
        if (g_macSink)
            g_macSink(mac, dns);
    };
    h.showWindow = [](const QString &login) { CloudProgressWindow().showFor(login); };
    h.box = [](int b, bool on) { CloudProgressWindow().setBox(b, on); };
    h.finished = [] { CloudProgressWindow().startCloseTimer(); };
    h.buttons = setButtons;
    h.status = shell.status;
    // Resets the flag on every way out of the function, an exception included; otherwise no
    // further transfer could start.
    const QScopedValueRollback<bool> running(g_cloudRunning, true);
    Transfer::RunCloudPath(c, h);
}

