#pragma once

class QDateTimeEdit;

// A date (and time) box that takes typing over one part: a click on the day,
// the month or the year selects that part, so that the digits typed replace
// it; the arrow keys step the part the cursor is in, as usual.
void typeOverDateParts(QDateTimeEdit *box);
