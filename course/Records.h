// The records file: course list, time allowances and rankings, as text.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "course/CourseModel.h"
#include "course/ReplaceFile.h"

constexpr int RECORD_FIELDS = 4;
constexpr int RECORD_FIELD_CHARS = 31;
constexpr int RECORD_LINE_ERROR = -1;
constexpr int RECORD_PIECE_CHARS = 132;  // a longer line reads as several lines

using RecordFields = char[RECORD_FIELDS][RECORD_FIELD_CHARS + 1];

// Reads the next data line (skipping lines that start with CR, LF or '/')
// and splits it at commas, dropping spaces and tabs. Returns the number of
// fields (commas + 1), 0 when no line is left, or RECORD_LINE_ERROR for a
// field longer than 31 characters. Fields the line does not reach are empty.
int ReadRecordLine(FILE* file, RecordFields fields);
// The integer value of a field: leading digits, an optional leading minus;
// 0 for an empty or non-numeric field. Wraps as a 32-bit value.
int RecordFieldValue(const char* field);

// Writers of the current (version 10) layout, for SaveRecords and the tools
// that make data sets. Line 1: "0010,<laps>", line 2: the prefix.
void WriteRecordsHeader(FILE* file, int raceLaps, const char* prefix);
// One course block: "<limit>,<extension>", the five lap and five total
// ranking lines "<name>,<time>,<tag>", and an empty line.
void WriteCourseBlock(FILE* file, const Course& course);
// Writes a whole records file for table's courses, followed by tail as it
// is, to path through a temporary file in the same folder renamed over the
// old one. 0, or -1 with the old file unchanged.
int WriteRecordsFile(const std::string& path, const CourseTableType& table, std::string_view tail = {});
// WriteRecordsFile up to the rename: the whole file is on disk in out's
// temporary file, which CommitReplace puts in place (or AbandonReplace
// drops). 0, or -1 with nothing left behind.
int PrepareRecordsFile(const std::string& path, const CourseTableType& table, std::string_view tail,
                       ReplaceFile& out);

// Writes table to recordPath (WriteRecordsFile). 0, or -1 when the file
// cannot be written (or the course editor holds the set); the old file is
// then unchanged.
int SaveRecords(const CourseTableType& table, const std::string& recordPath);
// The same for the game's CourseTable and recordPath.
int SaveRecords();

// The place 0..4 at which time enters ranking (first entry whose time is
// greater, unsigned), or -1.
int RankPosition(const RankEntry ranking[RANK_PLACES], uint32_t time);
// Moves the entries from position on down one place (the last is lost) and
// stores time with the tag "**" at position; the name stays for the name entry.
void InsertRecord(RankEntry ranking[RANK_PLACES], int position, uint32_t time);
