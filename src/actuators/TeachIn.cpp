/*
 * Builds the control texts that pair actuators with the gateway and sends them. PlanTeachIn picks
 * text, number of passes and timing by protocol and menu entry without sending anything;
 * RunTeachInPasses then carries the plan out through a send function given by the caller. The
 * short learning-mode commands stand apart from the plans and are only returned as text.
 */
#include "actuators/TeachIn.h"

#include "base/HexText.h"

#include <QEventLoop>
#include <QTimer>

QString Actuators::GiraTeachText(const TTreeDataAktor &a, int acmd)
{
    return QStringLiteral("cmd=typ,in,did,") + Base::HexMinText(a.DeviceId) + QStringLiteral(",aid,")
        + QString::number(a.Index) + QStringLiteral(",hc,") + QString::number(a.Address) + QStringLiteral(",ch,")
        + QString::number(a.SubAddress) + QStringLiteral(",acmd,") + QString::number(acmd)
        + QStringLiteral(",seq,10");
}

TeachInPlan Actuators::PlanTeachIn(const TTreeDataAktor &a, TeachKind kind)
{
    TeachInPlan p;
    const QString did = Base::HexMinText(a.DeviceId);
    const QString aid = QString::number(a.Index);
    // A default plan has progressBar set and would count as valid, so it must be cleared here for
    // valid() to be false with 0 passes.
    auto none = [] {
        TeachInPlan n;
        n.progressBar = false;
        return n;
    };
    switch (a.Protocol) {
    case ActProto::IT: {
        const char *acmd = kind == TeachKind::Register ? "1" : kind == TeachKind::Unregister ? "0" : "7";
        p.text = QStringLiteral("cmd=typ,it,did,") + did + QStringLiteral(",aid,") + aid + QStringLiteral(",acmd,")
            + QLatin1String(acmd) + QStringLiteral(",lrn,1,seq,15");
        p.passes = 5;
        p.pauseMs = 100;
        p.warnOnlySomeActuators = kind == TeachKind::ClearMemory;
        return p;
    }
    case ActProto::FS20:
        if (kind == TeachKind::ClearMemory)
            return none();
        p.text = QStringLiteral("cmd=typ,fs,did,") + did
            + (kind == TeachKind::Register ? QStringLiteral(",acmd,7,seq,20") : QStringLiteral(",acmd,8,seq,3"));
        p.passes = 5;
        return p;
    case ActProto::Uniroll:
        if (kind != TeachKind::Register)
            return none();
        p.text = QStringLiteral("cmd=typ,uni,ch,") + QString::number(a.Address) + QStringLiteral(",acmd,1,seq,6");
        p.passes = 5;
        return p;
    case ActProto::Gira:
        if (kind == TeachKind::ClearMemory)
            return none();
        // Register and Unregister send the same telegram for this protocol.
        p.text = Actuators::GiraTeachText(a, 3);
        p.passes = 5;
        return p;
    case ActProto::Somfy:
        if (kind == TeachKind::ClearMemory)
            return none();
        p.text = QStringLiteral("cmd=typ,som,did,") + did + QStringLiteral(",aid,") + aid
            + (kind == TeachKind::Register ? QStringLiteral(",acmd,4,seq,20") : QStringLiteral(",acmd,4,seq,60"));
        p.passes = 1;
        // 100 steps of 50 ms fill the progress bar in 5 s, against 8 s with the default of 80 ms.
        p.tickMs = 50;
        return p;
    case ActProto::Romotec:
        if (kind == TeachKind::ClearMemory)
            return none();
        p.text = QStringLiteral("cmd=typ,rom,did,") + did + QStringLiteral(",aid,") + aid
            + (kind == TeachKind::Register ? QStringLiteral(",acmd,3,seq,4") : QStringLiteral(",acmd,4,seq,4"));
        p.passes = 1;
        // The plan stays valid without a progress bar because passes is 1.
        p.progressBar = false;
        return p;
    case ActProto::OlympiaRemote:
        if (kind != TeachKind::Register)
            return none();
        // The text is empty and passes is 0, yet progressBar keeps its default of true, so the
        // plan is valid and RunTeachInPasses returns 0 for it.
        return p; // prompts and progress, nothing sent
    default: break;
    }
    return none();
}

QString Actuators::LearnSirenText(qint32 olympiaId)
{
    return QStringLiteral("learnsiren=") + Base::HexMinText(olympiaId);
}
QString Actuators::EndSirenLearningText() { return QStringLiteral("learnsiren=0"); }
QString Actuators::SiroReceiverOffText() { return QStringLiteral("recinsta=0"); }
QString Actuators::SiroReceiverRestoreText() { return QStringLiteral("recinsta=1"); }
QString Actuators::StopCodeLearningText() { return QStringLiteral("stoplearn"); }

int Actuators::RunTeachInPasses(const TeachInPlan &plan, const SendFn &send, const std::atomic<bool> &cancel)
{
    if (plan.text.isEmpty() || !send)
        return 0;
    int sent = 0;
    for (int i = 0; i < plan.passes; ++i) {
        // The flag is read only here, so a cancel during a pause takes effect once that pause has
        // run out.
        if (cancel.load())
            break;
        send(plan.text);
        // Counts the calls made; the result of send does not change the count.
        ++sent;
        if (plan.pauseMs > 0) {
            // The local loop keeps events running while it waits, so a cancel button can still be
            // handled. The plan and the flag are held by reference and must outlive these events.
            // The pause also follows the last pass.
            QEventLoop loop;
            QTimer::singleShot(plan.pauseMs, &loop, &QEventLoop::quit);
            loop.exec();
        }
    }
    return sent;
}
