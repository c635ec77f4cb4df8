/*
 * Plays a scene's actions one after another through a caller-supplied send function and reports
 * each step as an event. run() walks the children by index; for each it tests the marker condition
 * and time of day, then waits, jumps back to the start or sends the text from commandText().
 * m_stop ends the loop, whether set by stop(), a failed send or an abort command. run() clears
 * neither that flag nor the event list, so a later call on the same object starts with both.
 */
#include "editor/SceneRun.h"

#include "actuators/CommandEncoding.h"
#include "base/Translate.h"
#include "editor/ActionRules.h"
#include "link/Astro.h"
#include "model/ActuatorOps.h"
#include "model/Configuration.h"
#include "model/ModelTexts.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

// Configuration, scene and context are held by reference and must outlive the run, during whose
// waits other event handlers can execute. The options are a copy, because marker commands change
// the marker states in it.
SceneRun::SceneRun(const Configuration &cfg, const SceneNode &scene, const EncoderContext &ctx, Sender send,
                   SceneRunOptions options, QObject *parent)
    : QObject(parent), m_cfg(cfg), m_scene(scene), m_ctx(ctx), m_send(std::move(send)), m_options(options)
{
}

QString SceneRun::commandText(const Configuration &cfg, const TTreeData &d, const EncoderContext &ctx)
{
    // Marker commands need no actuator lookup: target 5 with command 1 gives
    // "cmd=typ,mka,did,5,acmd,1".
    if (d.kind == nkMarkerCommand)
        return QStringLiteral("cmd=typ,mka,did,") + QString::number(d.target) + QStringLiteral(",acmd,")
            + QString::number(d.command);
    if (d.kind != nkActuatorCommand)
        return {};
    const ActuatorNode *a = Model::FindActuatorByIndex(cfg, d.target);
    if (!a || a->data.isZone())
        return {};
    ActionPageValues v;
    Editor::LoadActionValues(d, &a->data, v);
    return Editor::TestCommandText(a->data, v, ctx);
}

bool SceneRun::markerConditionHolds(const TTreeData &d, const std::array<bool, 64> &markers)
{
    if (!d.hasMarkerCondition())
        return true;
    bool any = false, all = true;
    for (int i = 0; i < kMarkerCount; ++i) {
        const quint32 sel = i < 32 ? d.markerSelectLow : d.markerSelectHigh;
        const quint32 val = i < 32 ? d.markerValueLow : d.markerValueHigh;
        // The 64 markers are split over two 32-bit words: marker 35 is bit 3 of the high word.
        const quint32 bit = 1u << (i % 32);
        if (!(sel & bit))
            continue;
        const bool holds = markers[size_t(i)] == bool(val & bit);
        any = any || holds;
        all = all && holds;
    }
    // With markers 1 and 2 selected and just marker 1 matching its wanted value, the OR form holds
    // and the AND form doesn't.
    return d.markerOr ? any : all;
}

void SceneRun::report(SceneRunEvent e)
{
    // Stored before the signal, so a connected slot already finds the event in events().
    m_events.append(e);
    emit stepReported(e);
}

bool SceneRun::waitMs(qint64 ms)
{
    QElapsedTimer t;
    t.start();
    while (!m_stop && t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // Sleeps at most 5 ms, so stop() called from an event handler is noticed soon. The lower
        // bound of 0 matters when handling events has overrun the deadline and the remainder is
        // negative.
        QThread::msleep(ulong(qBound<qint64>(qint64(0), ms - t.elapsed(), qint64(5))));
    }
    return !m_stop;
}

QString SceneRun::label(int index) const
{
    const SceneNode &n = *m_scene.child(index);
    QString s = Translate(QStringLiteral("Aktion")) + QLatin1Char(' ') + QString::number(index + 1) + QStringLiteral(" '")
        + Model::SceneColumnText(m_cfg, n, 0) + QLatin1Char('\'');
    const QString c1 = Model::SceneColumnText(m_cfg, n, 1);
    if (!c1.isEmpty())
        s += QLatin1Char(' ') + c1;
    return s;
}

bool SceneRun::run()
{
    const QString scene = Model::SceneColumnText(m_cfg, m_scene, 0);
    // The scene's own condition is tested once; a repetition doesn't test it again, even if
    // commands have changed the markers.
    if (!markerConditionHolds(m_scene.data, m_options.markers)) {
        report({SceneRunEvent::Skipped, -1,
                scene + QLatin1Char(' ') + Translate(QStringLiteral("übersprungen (Markerbedingung nicht erfüllt)")), {}});
        report({SceneRunEvent::Finished, -1, Translate(QStringLiteral("Fertig")), {}});
        return true;
    }
    int repeatsDone = 0;
    bool ok = true;
    for (int i = 0; i < m_scene.childCount(); ++i) {
        if (m_stop)
            break;
        const TTreeData &d = m_scene.child(i)->data;
        const QString what = label(i);
        if (!markerConditionHolds(d, m_options.markers)) {
            report({SceneRunEvent::Skipped, i,
                    what + QLatin1Char(' ') + Translate(QStringLiteral("übersprungen (Markerbedingung nicht erfüllt)")), {}});
            continue;
        }
        if ((d.onlyEvening && m_options.daytime) || (d.onlyDaytime && !m_options.daytime)) {
            report({SceneRunEvent::Skipped, i,
                    what + QLatin1Char(' ')
                        + Translate(QString::fromUtf8(d.onlyEvening ? "übersprungen (nur abends)" : "übersprungen (nur tagsüber)")),
                    {}});
            continue;
        }
        switch (d.kind) {
        case nkShortPause:
        case nkLongPause: {
            report({SceneRunEvent::Pause, i, what, {}});
            // Short pauses count in tenths of a second, long ones in minutes: 15 gives 1500 ms, or
            // 900000 ms. Widening before the multiplication avoids int overflow.
            const qint64 ms = d.kind == nkShortPause ? qint64(d.value) * 100 : qint64(d.value) * 60000;
            waitMs(qint64(double(ms) * m_options.pauseScale));
            break;
        }
        case nkRepeatScene:
            // With repeats at 2 the scene restarts twice, so its first action is reached three
            // times. After that the repetition is skipped and the actions behind it follow.
            if (m_options.repeats >= 0 && repeatsDone >= m_options.repeats) {
                report({SceneRunEvent::Skipped, i, what + QLatin1Char(' ') + Translate(QStringLiteral("nicht wiederholt")), {}});
                break;
            }
            report({SceneRunEvent::Repeat, i, what, {}});
            if (waitMs(qint64(double(qint64(d.value) * 60000) * m_options.pauseScale))) {
                ++repeatsDone;
                i = -1; // from the first action again
            }
            break;
        case nkMarkerCommand:
            // Ends the run as a success without sending anything. It returns here because the
            // check after the loop would take m_stop with ok still true for an outside stop.
            if (d.command == kMarkerAbortScene) {
                report({SceneRunEvent::Aborted, i, what, {}});
                m_stop = true;
                report({SceneRunEvent::Finished, -1, Translate(QStringLiteral("Fertig")), {}});
                return true;
            }
            [[fallthrough]];
        case nkActuatorCommand: {
            const QString cmd = commandText(m_cfg, d, m_ctx);
            if (cmd.isEmpty()) {
                report({SceneRunEvent::Skipped, i, what + QLatin1Char(' ') + Translate(QStringLiteral("übersprungen (kein Befehl)")), {}});
                break;
            }
            const bool sent = m_send ? m_send(cmd) : false;
            report({sent ? SceneRunEvent::Sent : SceneRunEvent::SendFailed, i, what, cmd});
            if (!sent) {
                ok = false;
                // The break leaves just the switch; m_stop ends the loop. With ok false, the end
                // is reported as Finished with the text "Abgebrochen", not as Stopped.
                m_stop = true;
                break;
            }
            // Tracked after a successful send, so conditions of later actions see the new state.
            // The range check protects the array index.
            if (d.kind == nkMarkerCommand && d.target >= 0 && d.target < kMarkerCount) {
                bool &m = m_options.markers[size_t(d.target)];
                m = d.command == kMarkerOn ? true : d.command == kMarkerOff ? false : d.command == kMarkerToggle ? !m : m;
            }
            break;
        }
        default:
            break;
        }
    }
    if (m_stop && ok) {
        report({SceneRunEvent::Stopped, -1, Translate(QStringLiteral("Abgebrochen")), {}});
        return false;
    }
    report({SceneRunEvent::Finished, -1, Translate(QLatin1String(ok ? "Fertig" : "Abgebrochen")), {}});
    return ok;
}

const SceneNode *Editor::FindSceneForRun(const Configuration &cfg, const QString &which)
{
    QString w = which.trimmed();
    // "Szene 4" names manual scene 4 as the tree shows it (without its codes).
    const QString prefix = Translate(QStringLiteral("Szene")) + QLatin1Char(' ');
    bool isNumber = false;
    int number = w.toInt(&isNumber);
    // "Szene 4" becomes number 4, while "Szene Abend" fails to parse and is compared as text. A
    // plain number is matched against manual scene numbers and not against texts.
    if (!isNumber && w.startsWith(prefix))
        number = w.mid(prefix.size()).toInt(&isNumber);
    for (const auto &n : cfg.scenes.children()) {
        if (isNumber && n->data.kind == nkManual && n->data.sceneNumber == number)
            return n.get();
        if (!isNumber && (Model::SceneColumnText(cfg, *n, 0) == w || (!n->data.text.isEmpty() && n->data.text == w)))
            return n.get();
    }
    return nullptr;
}

bool Editor::IsDaytime(const Configuration &cfg, const QDateTime &localNow)
{
    const TwilightPair t = TwilightTimes(localNow.date().dayOfYear(), false, Link::ParseCoordinate(cfg.latitude),
                                         Link::ParseCoordinate(cfg.longitude), AstroSettings{});
    // Hours since midnight with summer time taken off: when IsSummerTime yields 1, 14:30 becomes
    // 13.5.
    const double h = localNow.time().msecsSinceStartOfDay() / 3600000.0 - IsSummerTime(localNow);
    return h >= t.morning && h < t.evening;
}
