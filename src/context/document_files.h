#pragma once
// Where a document's files live in the data directory, and how they are found again: by the
// document's id in their names, never by a count stored beside them (a scan that stopped part
// way leaves more page texts on disk than its row says).
//
//   text/<id>_<page>.txt   page texts
//   model/<id>/            page models
//   clean/<id>/            clean copies

#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace veldra {

// Removes everything stored under the names of document `id`. An id that is not one plain
// file name reaches nothing. Failures are ignored: a file already gone is the goal reached.
void remove_document_files(const std::filesystem::path& data_dir, std::string_view id);

// The part of a work-in-progress name that tells which process writes it ("<pid>-<uuid>"):
// page models are read into "model/.<id>.part-<tag>", copies written as
// "clean/<id>/.export-<tag>.part".
std::string work_tag();

// Removes the files above that belong to no document, and work a process left unfinished
// (a page model or clean copy under a name starting with ".") once the process that wrote it
// has ended, or, when that cannot be told (a name without a tag), once it is an hour old.
// `documents` gives the ids that exist; it is asked after the folders are listed, so a document
// created meanwhile (whose files only ever follow its row) is never taken for an orphan. Nothing is
// removed when it fails.
void remove_orphan_files(const std::filesystem::path& data_dir,
                         const std::function<std::optional<std::set<std::string>>()>& documents);

}  // namespace veldra
