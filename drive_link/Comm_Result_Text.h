// The text of a library result code, as the message boxes and lists show it.
#pragma once

#include <QString>

// Text (0, 29 + code) of the text table for the codes that have one (1 to 5,
// 10 to 12, 15 to 17); any other code gives "code N", so no text outside
// the library's own result texts is ever read.
QString Comm_Result_Text(int code);
