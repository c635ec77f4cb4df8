#pragma once
// Every message and question of the program goes through here. The window layer installs
// the presenter (the program's own message box, TForm12); without one (harbix-cli, the
// simulator, logic tests) messages go to the fallback sink (stderr) and questions get
// their default answer. Tests queue the next answers instead of closing modal boxes with
// timers: a queued answer is taken by the next request and nothing is shown.
#include "base/ShowMessages.h"

#include <QList>
#include <QString>

#include <functional>

namespace Messages {

enum class Kind { Information, Question, Warning, Critical };
enum class Answer { None, Ok, Cancel, Yes, No };

enum Button : unsigned { OkButton = 1, CancelButton = 2, YesButton = 4, NoButton = 8 };

struct Request
{
    QString text;             // German (translated by the presenter) unless translated is set
    bool translated = false;  // text is already in the user's language
    ShowMessages::Number number = ShowMessages::AlwaysShown;
    Kind kind = Kind::Information;
    unsigned buttons = OkButton;
    Answer defaultAnswer = Answer::Ok; // the answer without a presenter
    int timeoutMs = 0;        // > 0: the box closes by itself after that time
};

// Shows the request and returns the answer. May be called from worker threads: the
// presenter is responsible for reaching the user-interface thread. A numbered message the
// user silenced ("Show Messages") is not shown; its answer is Ok.
Answer show(const Request &request);

// The presenter of the window layer; an empty function removes it.
using Presenter = std::function<Answer(const Request &request)>;
void setPresenter(Presenter presenter);
bool hasPresenter();

// Where messages go without a presenter (default: one line on stderr).
using FallbackSink = std::function<void(const QString &translatedText)>;
void setFallbackSink(FallbackSink sink);

// Test seam: the next requests are answered from this queue, in order, without showing
// anything. Every request that reached show() is kept in history() (the last 256).
void setNextAnswer(Answer answer);
int pendingAnswers();
void clearAnswers();
QList<Request> history();
void clearHistory();

} // namespace Messages

// The program's message box for a German text: OK only.
void ShowMessageBox(const QString &german, ShowMessages::Number number = ShowMessages::AlwaysShown);
// The same, closing by itself after 3 seconds.
void ShowMessageBoxTimed(const QString &german, ShowMessages::Number number = ShowMessages::AlwaysShown);
namespace Base {
// A text already translated (link errors with their system text, file paths).
void ShowTranslatedMessage(const QString &text);
} // namespace Base
void ShowMemoryFull();
namespace Base {
// OK/Cancel question; true for OK. Without a presenter the answer is Cancel.
bool AskOkCancel(const QString &german);
// Yes/No/Cancel question (the save question); without a presenter the answer is Cancel.
Messages::Answer AskYesNoCancel(const QString &german, Messages::Kind kind = Messages::Kind::Warning);
} // namespace Base
