/*
 * Puts a yes/no question through a replaceable function, at first a real message box, and hands
 * the answer to a callback.
 */
#include "widgets/QuestionBox.h"

#include "common/Texts.h"

#include <QMessageBox>
#include <QPushButton>

#include <utility>

static void ShowQuestionBox(QWidget *parent, const QString &question, Answered answered)
{
    auto *box = new QMessageBox(QMessageBox::Question, Texts::AppTitle, question, QMessageBox::NoButton, parent);
    // The box frees itself after closing, since open() returns at once and nobody else keeps the
    // pointer.
    box->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton *yes = box->addButton(Texts::Yes, QMessageBox::YesRole);
    QPushButton *no = box->addButton(Texts::No, QMessageBox::NoRole);
    box->setDefaultButton(yes);
    // Escape or closing the window counts as clicking this button, so the callback gets false.
    box->setEscapeButton(no);
    QObject::connect(box, &QMessageBox::finished, box,
                     [box, yes, answered = std::move(answered)] { answered(box->clickedButton() == yes); });
    box->open();
}

static QuestionFunction &CurrentQuestion()
{
    // Created on the first call, so it is ready whichever caller comes first.
    static QuestionFunction function = ShowQuestionBox;
    return function;
}

QuestionFunction SetQuestionFunction(QuestionFunction function)
{
    return std::exchange(CurrentQuestion(), std::move(function));
}

void AskQuestion(QWidget *parent, const QString &question, Answered answered)
{
    CurrentQuestion()(parent, question, std::move(answered));
}
