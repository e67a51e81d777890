// Routines every window uses: its placement in the window-placement store, the broadcasts that tell the
// open windows to re-read their data or translate themselves again, finding an open window by caption,
// and making a control's exit and enter handling run.
//
// The main window registers itself with SetMainForm. When it is a multiple-document frame (a
// QMainWindow whose central widget is a QMdiArea) its child windows are the forms inside the area's
// sub-windows, taken "from the last to the first": from the bottom of the stack to the active one.
// Otherwise the application's top-level windows stand in for them.
#pragma once

#include "FormStore.h"
#include "WindowMessages.h"

#include <QList>
#include <QString>

class QMdiArea;
class QWidget;

void SetMainForm(QWidget* form);
QWidget* MainForm();
// The main window's document area, or nullptr when it is not a multiple-document frame.
QMdiArea* MainMdiArea();
// The child windows (or, without a document area, the other top-level windows), last to first.
QList<QWidget*> ChildForms();

// Restores what SaveFormState stored for the window: "Left" and "Top" when position is set; "Width",
// "Height" and the window state when size is set (the state is left alone while the frame's active child
// window is maximised); extraComponent's property extraProperty when both are given ("Visible" of a
// tool bar). Call it once the window is in its document area, if it goes into one.
void RestoreFormState(const FormStore& store, QWidget* form, bool position, bool size,
    QWidget* extraComponent = nullptr, const QString& extraProperty = {});
// Stores the window's placement. A maximised (or minimised) window stores only its state, so that its
// stored normal bounds stay those it had before.
void SaveFormState(const FormStore& store, QWidget* form, bool position, bool size, QWidget* extraComponent = nullptr,
    const QString& extraProperty = {});

// Posts WM_REFRESHDATA to every child window; the main window receives nothing.
void BroadcastRefresh();
// The same to every child window but sender, which already shows what it wrote.
void BroadcastRefreshFrom(const QWidget* sender);
// Posts WM_RETRANSLATE to the main window and then to every child window.
void BroadcastLanguageChange();
// Brings the child window captioned exactly `caption` (case counts) to the front and gives it the focus
// (without a document area: brings the top-level window forward only). False when none has it.
bool ActivateFormByCaption(const QString& caption);
// Closes a child window from its own code (its Close button, a finished posting): the frame round it in
// the document area goes with it, so no empty frame is left behind.
void CloseChildForm(QWidget* form);
// Moves the focus from the form's focused control to the next tab stop and back, so that the control's
// exit and enter handling runs. Nothing without a focused control.
void BounceFocus(QWidget* form);
