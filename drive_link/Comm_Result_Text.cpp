/*
 * Maps the listed KRV_ result codes to text-table entry 29 plus the code; every other code becomes
 * "code N".
 */
#include "Comm_Result_Text.h"

#include "Funkce_Jazyku.h"
#include "KRL_Comm_Int_Types.h"

QString Comm_Result_Text(int code) {
  switch (code) {
    case KRV_No_Connection:
    case KRV_Send_Failed:
    case KRV_Timeout:
    case KRV_Mismatch:
    case KRV_Detect_Table_Full:
    case KRV_Unknown_Command:
    case KRV_No_Registers:
    case KRV_Lack_Of_Lines:
    case KRV_Invalid_Command:
    case KRV_Invalid_Offset:
    case KRV_Error_In_Data:
      return Lang_Text(0, 29 + code);
    default:
      return QStringLiteral("code %1").arg(code);
  }
}
