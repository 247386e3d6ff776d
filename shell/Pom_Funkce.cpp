#include "Pom_Funkce.h"

#include <atomic>

namespace {
std::atomic<TMessage_Sink*> g_sink{nullptr};
}

TMessage_Sink* Set_Message_Sink(TMessage_Sink* sink) { return g_sink.exchange(sink); }

TMessage_Sink* Message_Sink() { return g_sink.load(); }

void Add_Message_Text(const QString& text, uint32_t colour) {
  if (TMessage_Sink* s = g_sink.load()) s->Add_Text(text, colour, TFont_Style::Plain);
}

void Add_Message_Text_Style(const QString& text, uint32_t colour, TFont_Style style) {
  if (TMessage_Sink* s = g_sink.load()) s->Add_Text(text, colour, style);
}

TMsg_Result Show_Message_Dialog(const QString& message, TMsg_Kind kind, unsigned buttons,
                                TMsg_Result default_button) {
  if (TMessage_Sink* s = g_sink.load()) return s->Ask(message, kind, buttons, default_button);
  return Escape_Answer(buttons);
}

QString Log_Rule() { return QString(108, QLatin1Char('~')) + QLatin1Char('\n'); }
