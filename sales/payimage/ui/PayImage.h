#pragma once

#include <QIcon>
#include <QPixmap>

// The shared picture list of the till: the payment types (0 to 9) and the client's languages (10 English,
// 11 French). The payment types say which picture they show (FillPaymentTypeList's pictureIndex); the
// client window shows 10 and 11 beside "English" and "French".
namespace PayImage {

constexpr int Count = 12;
constexpr int English = 10;
constexpr int French = 11;

// The picture at index, drawn at size x size pixels (16 when not given); an index outside 0..11 gives a
// null pixmap, so a payment type without a picture shows its name alone.
QPixmap Pixmap(int index, int size = 16);
// The same as an icon, with the 16 and 32 pixel sizes.
QIcon Icon(int index);

} // namespace PayImage
