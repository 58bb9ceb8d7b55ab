// Loading the courses: the records file is the course list, and every course
// block in it takes the next map member of the course archive.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "base/Folders.h"
#include "course/Archive.h"
#include "course/CourseModel.h"

constexpr const char* ARCHIVE_FILE = "data/BSCRS.KVR";
constexpr const char* RECORD_FILE = "RECORD.DAT";
constexpr const char* RECORD_FOLDER = "record";
constexpr const char* OLD_RECORD_SUFFIX = ".old";  // the records file as it was before an upgrade
constexpr int RECORD_VERSION = 10;
constexpr int BONUS_MEMBER = 17;
constexpr size_t MAP_HEADER_SIZE = 234;  // magic, sizes, check gate, start block, gates

// installDir = the folder of the running program (or, when that folder has
// no data/ but ../share/kavro has, that folder); recordDir = installDir.
void SetupPaths();
// The same with an explicit program folder (tools, tests).
void SetupPaths(const std::string& dir);

// 1 when installDir + "/" + name can be opened for reading, else 0.
int InstallFileExists(const char* name);

// The loaders and writers below report a fault with its message, which
// names the file and, for course data, the round: shown, or stored into
// *fault when the caller passes one (the tools show it their own way).

// The game's folders (installDir, recordDir, recordPath) as one record.
CourseFolders GameFolders();

// Builds table from folders.recordDir/name and the course archive of
// folders.installDir, creating the records file from data/<name with last
// char '_'> when it is missing; sets folders.recordPath. An old-format file
// is upgraded at once, after a copy of it was kept as <name>.old. 0 on
// success; -1 after its message on failure, also for a list of no course.
int LoadCourses(CourseTableType& table, CourseFolders& folders, const char* name, std::string* fault = nullptr);
// The same for the game's CourseTable and folders.
int LoadCourses(const char* name);
// Writes the records file anew with the bonus course blocks (archive member
// 17) after the course blocks, and reloads every course. 1 on success, 0 on
// failure (the old file and the table then stay as they were when the file
// could not be written).
int AddCourses(CourseTableType& table, CourseFolders& folders, std::string* fault = nullptr);
// The same for the game's CourseTable and folders.
int AddCourses();

// The course list part of LoadCourses: reads into table the records text from line 1
// on and opens archivePath after line 2, decoding one archive member per
// course block. Sets *oldFormat for a version below 10; a version field that
// does not start with a digit is a damaged file. 0 when the list was
// read (courseCount may still be 0); -1 after its message on a fault. The
// message names the file at fault (recordsName for the records text, when
// given) and, for a course block or map member, its round.
int ReadCourseList(CourseTableType& table, FILE* records, const std::string& archivePath, bool* oldFormat,
                   const std::string& recordsName, std::string* fault);
// The same into the game's CourseTable, its message shown.
int ReadCourseList(FILE* records, const std::string& archivePath, bool* oldFormat,
                   const std::string& recordsName = {});

// Decodes a map member ("me2" byte map or "me3" word map) into the map
// fields of course (sizes, tiles with the filler row, start tile, gates,
// checkGate), releasing its previous tiles. -1 for a wrong magic, a size
// outside 32..511, a check gate of 16 or more, or a member shorter than its
// header and map; the course is then left unchanged.
int DecodeMapMember(const uint8_t* data, size_t size, Course& course);
// The map member of course (its first height rows; the filler row is not
// stored): "me2" when byteMap (64 x 64, codes kept to their low byte), else
// "me3". The start block holds the start tile and zeros, the reserved bytes
// are 0.
ByteBlock EncodeMapMember(const Course& course, bool byteMap);
