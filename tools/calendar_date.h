// The calendar dates the tools take on their command lines (a birth date, a date to work as
// today): a date is a real one, not one the calendar would carry into the next month.
//   DaysInMonth   the days of a month of a year
//   RealDate      whether year-month-day is a date of the calendar
#pragma once

inline int DaysInMonth(int year, int month) {
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

inline bool RealDate(int year, int month, int day) {
    return year >= 1 && day >= 1 && day <= DaysInMonth(year, month);
}
