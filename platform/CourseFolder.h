// The game started on a course set of one's own: "--courses DIR" names a
// folder laid out as the program folder (data/ with the course archive,
// the road mask, the pictures and sounds; the records file beside data/),
// such as the course editor's Save As makes. The game then reads everything
// from DIR and keeps its records file and replays there, apart from the
// shipped set's.
#pragma once

#include <string>

// Takes "--courses DIR" or "--courses=DIR" out of argv (argc shrinks).
// 1 when taken (dir holds the folder, its trailing '/' removed), 0 when
// the option is not there, -1 when it has no folder or comes twice.
int TakeCoursesOption(int& argc, char** argv, std::string& dir);

// Why the game cannot start on the set of dir, or "" when it can: dir must
// hold data/BSCRS.KVR and data/road_kvr.msk, RECORD.DAT or the template
// data/RECORD.DA_, and let the game write its records there (a folder with
// the installation marker would send them to the shipped set's record
// folder).
std::string CourseFolderProblem(const std::string& dir);
