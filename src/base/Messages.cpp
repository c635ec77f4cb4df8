/*
 * Routes each message or question to one of several outcomes and records it. The helpers at the
 * end fill in a Request and hand it to show(), which tries in turn: silenced number, queued
 * answer, presenter, and finally the fallback sink with the default answer. The presenter, sink,
 * queue and history live in one State behind one mutex, which is held while they are read or
 * changed but not while a callback runs.
 */
#include "base/Messages.h"

#include "base/IniFile.h"
#include "base/Translate.h"

#include <QMutex>
#include <QQueue>

#include <cstdio>

namespace Messages {
namespace {
constexpr int kHistoryLimit = 256;

struct State
{
    QMutex mutex;
    Presenter presenter;
    FallbackSink fallback;
    QQueue<Answer> answers;
    QList<Request> history;
};

// Created on first use, so callers do not depend on the initialization order of other static
// objects.
State &state()
{
    static State s;
    return s;
}

void printToStderr(const QString &text)
{
    const QByteArray b = text.toUtf8();
    std::fprintf(stderr, "%s\n", b.constData());
}
} // namespace

Answer show(const Request &request)
{
    State &s = state();
    // A silenced message is not shown, so it takes no queued answer either.
    const bool silenced = request.number != ShowMessages::AlwaysShown
        && ShowMessages::isSuppressed(IniFile::harbix(), request.number);
    Presenter presenter;
    FallbackSink fallback;
    {
        QMutexLocker lock(&s.mutex);
        // Recorded before any early return, so silenced and queue-answered requests appear in the
        // history too. The 257th entry pushes out the oldest.
        s.history.append(request);
        if (s.history.size() > kHistoryLimit)
            s.history.removeFirst();
        if (silenced)
            return Answer::Ok;
        if (!s.answers.isEmpty())
            return s.answers.dequeue();
        // Both callbacks are copied so they can run after the lock is released. The mutex is not
        // recursive: a presenter that called show() under it would deadlock, and an open box would
        // block other threads' messages.
        presenter = s.presenter;
        fallback = s.fallback;
    }
    if (presenter)
        return presenter(request);
    const QString text = request.translated ? request.text : Translate(request.text);
    if (fallback)
        fallback(text);
    else
        printToStderr(text);
    return request.defaultAnswer;
}

void setPresenter(Presenter presenter)
{
    QMutexLocker lock(&state().mutex);
    state().presenter = std::move(presenter);
}

bool hasPresenter()
{
    QMutexLocker lock(&state().mutex);
    return bool(state().presenter);
}

void setFallbackSink(FallbackSink sink)
{
    QMutexLocker lock(&state().mutex);
    state().fallback = std::move(sink);
}

void setNextAnswer(Answer answer)
{
    QMutexLocker lock(&state().mutex);
    state().answers.enqueue(answer);
}

int pendingAnswers()
{
    QMutexLocker lock(&state().mutex);
    return int(state().answers.size());
}

void clearAnswers()
{
    QMutexLocker lock(&state().mutex);
    state().answers.clear();
}

QList<Request> history()
{
    QMutexLocker lock(&state().mutex);
    return state().history;
}

void clearHistory()
{
    QMutexLocker lock(&state().mutex);
    state().history.clear();
}

} // namespace Messages

void ShowMessageBox(const QString &german, ShowMessages::Number number)
{
    Messages::Request r;
    r.text = german;
    r.number = number;
    Messages::show(r);
}

void ShowMessageBoxTimed(const QString &german, ShowMessages::Number number)
{
    Messages::Request r;
    r.text = german;
    r.number = number;
    r.timeoutMs = 3000;
    Messages::show(r);
}

void Base::ShowTranslatedMessage(const QString &text)
{
    Messages::Request r;
    r.text = text;
    r.translated = true;
    Messages::show(r);
}

void ShowMemoryFull()
{
    ShowMessageBox(QStringLiteral("Der Speicher ist voll!"));
}

bool Base::AskOkCancel(const QString &german)
{
    Messages::Request r;
    r.text = german;
    r.kind = Messages::Kind::Question;
    r.buttons = Messages::OkButton | Messages::CancelButton;
    // Without a presenter nobody can agree, so the question counts as declined.
    r.defaultAnswer = Messages::Answer::Cancel;
    return Messages::show(r) == Messages::Answer::Ok;
}

Messages::Answer Base::AskYesNoCancel(const QString &german, Messages::Kind kind)
{
    Messages::Request r;
    r.text = german;
    r.kind = kind;
    r.buttons = Messages::YesButton | Messages::NoButton | Messages::CancelButton;
    r.defaultAnswer = Messages::Answer::Cancel;
    return Messages::show(r);
}
