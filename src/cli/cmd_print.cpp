// harbix-cli print FILE OUT.pdf: the scene tree printed as the window prints it. Built into
// harbix-cli-print, the only part of the command-line tool that links Qt Gui; harbix-cli
// hands the command over to it (PrintProcess.cpp).
#include "cli/CliCommand.h"

#include "base/Translate.h"
#include "editor/ScenePrint.h"
#include "model/Configuration.h"

#include <QDir>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>

namespace {

int print(const QStringList &args)
{
    if (args.size() != 2)
        return cli::usageError("print FILE OUT.pdf");
    Configuration cfg;
    if (!cli::loadConfiguration(args.at(0), cfg))
        return 1;
    QPdfWriter pdf(args.at(1));
    pdf.setTitle(QStringLiteral("Harbix"));
    pdf.setResolution(1200); // as a printer of the print dialog
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(15, 15, 15, 15),
                                  QPageLayout::Millimeter));
    ScenePrintOptions o;
    // The tree's headers after a file was opened: the first scene is focused.
    o.header0 = Translate(QStringLiteral("Szene"));
    o.header1 = Translate(QStringLiteral("Beschreibung"));
    if (!Editor::PrintSceneTree(pdf, cfg, o)) {
        cli::printError(Translate(QStringLiteral("Die Datei konnte nicht geschrieben werden:")) + QLatin1Char(' ')
                        + QDir::toNativeSeparators(args.at(1)));
        return 1;
    }
    return 0;
}

std::unique_ptr<QCoreApplication> guiApplication(int &argc, char **argv)
{
    // Offscreen when there is no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return std::make_unique<QGuiApplication>(argc, argv);
}

cli::Registrar reg("print", "print FILE OUT.pdf", print, guiApplication);

} // namespace
