#pragma once

#include <QString>
#include <QWidget>

#include <functional>

// A question for a parent, with the buttons "Tak" and "Nie", caption
// "Barwiki 1.0" and a question icon, modal to its window. It does not wait:
// the event loop goes on (pages being made, works being saved), and
// `answered` is called with the answer when a button is pressed; closing the
// box answers "Nie".
using Answered = std::function<void(bool yes)>;
void AskQuestion(QWidget *parent, const QString &question, Answered answered);

// Tests replace the box with their own answer; returns the previous function.
using QuestionFunction = std::function<void(QWidget *parent, const QString &question, Answered answered)>;
QuestionFunction SetQuestionFunction(QuestionFunction function);
