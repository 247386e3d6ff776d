// A message sink for tests: records every log text and answers message boxes
// from a queue (or with their Esc answer when the queue is empty).
#pragma once

#include <QString>
#include <QStringList>
#include <deque>
#include <vector>

#include "Pom_Funkce.h"

struct Recorded_Text {
  QString text;
  uint32_t colour;
  TFont_Style style;
};

struct Recorded_Box {
  QString message;
  TMsg_Kind kind;
  unsigned buttons;
  TMsg_Result default_button;
};

class Recording_Sink : public TMessage_Sink {
 public:
  Recording_Sink() { old_ = Set_Message_Sink(this); }
  ~Recording_Sink() override { Set_Message_Sink(old_); }

  void Add_Text(const QString& text, uint32_t colour, TFont_Style style) override {
    texts.push_back({text, colour, style});
  }
  TMsg_Result Ask(const QString& message, TMsg_Kind kind, unsigned buttons, TMsg_Result def) override {
    boxes.push_back({message, kind, buttons, def});
    if (answers.empty()) return Escape_Answer(buttons);
    TMsg_Result r = answers.front();
    answers.pop_front();
    return r;
  }
  // The whole log as one text.
  QString Log() const {
    QString all;
    for (const auto& t : texts) all += t.text;
    return all;
  }

  std::vector<Recorded_Text> texts;
  std::vector<Recorded_Box> boxes;
  std::deque<TMsg_Result> answers;

 private:
  TMessage_Sink* old_ = nullptr;
};
