// A message as an unsent e-mail file (".eml", MIME): what the user opens in any mail program when no
// mail program could be handed the message directly.
//
// File rules:
//  (1) "X-Unsent: 1", so mail programs open it as a draft to complete and send;
//  (2) the subject in RFC 2047 encoded words (UTF-8, base64), the body as UTF-8 text, each attachment in
//      base64 under its name (RFC 2231 for a name beyond ASCII);
//  (3) no line break of a recipient or subject ever reaches the headers.
#pragma once

#include "MailBackend.h"

#include <QByteArray>
#include <QDateTime>

// The file's bytes. Raises nothing: `error` gets the mail result code of an attachment that cannot be
// read (11 missing, 12 unreadable), and the bytes are then empty.
QByteArray EmlMessage(const MailMessage& message, const QDateTime& date, int* error);
// "=?UTF-8?B?...?=" words of at most 75 characters, folded.
QByteArray EncodedWords(const QString& text);
