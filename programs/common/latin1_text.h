#pragma once
// The bench's texts, and the files the programs read and write, are single-byte Latin-1: the one
// conversion of such bytes held in a std::string for the windows and programs.
#include <QString>

#include <string_view>

inline QString Latin1Text(std::string_view s) { return QString::fromLatin1(s.data(), qsizetype(s.size())); }
