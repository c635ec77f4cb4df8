/*
 * Creates two modal windows as children of the main window, opens them from its menu entries, and
 * after the astro window is accepted carries the new coordinates into the trigger editor and
 * enables the transfer button.
 */
#include "app/ui/ProgramWindows.h"

#include "app/ui/TForm1.h"
#include "base/Settings.h"
#include "editor/ui/TriggerEditor.h"
#include "link/ui/TForm10.h"
#include "link/ui/TForm14.h"
#include "link/ui/TForm7.h"
#include "model/Configuration.h"

#include <QPushButton>

void WireAstroWindows(TForm1 &form, Configuration &cfg, EventChannel &)
{
    auto *astro = new TForm10(cfg, &form);
    auto *pronto = new TForm7(cfg, &form);
    astro->setModal(true);
    pronto->setModal(true);
    // The time zone as the setup window shows it, also before it is stored.
    astro->timeZone = [&form] {
        // Looked up at each call, so the setup window may be created after this wiring; until then
        // the stored zone counts.
        if (const TForm14 *setup = form.findChild<TForm14 *>())
            return setup->fields().gmt;
        return Settings().timeZone();
    };
    QObject::connect(astro, &QDialog::accepted, &form, [&form, &cfg] {
        form.triggerEditor()->setCoordinates(cfg.latitude, cfg.longitude);
        form.transferButton()->setEnabled(true);
    });
    form.joinMenuItem("MI_Astro", astro, [astro] { astro->show(); });
    form.joinMenuItem("MI_Pronto", pronto, [pronto] { pronto->show(); });
}
