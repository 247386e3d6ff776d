// How many entries the built-in English texts set: the tests that count the
// default texts (the table, the language file written from it, the start-up
// rewrite) take it from here, so a new text is counted in one place.
#pragma once

constexpr int Default_Text_Total = 779;
