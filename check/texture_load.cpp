#include "check/texture_load.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <new>
#include <vector>

#include "engine/global_lock.h"
#include "fileformat/message_list.h"
#include "platform/windows_path.h"

namespace check {
namespace {

// The opening record of a report scope says where the problems after it
// arose; it is no problem itself.
bool IsScopeOpening(const MessageRecord& record) {
    return record.level == kLevelWarning && record.text == record.detail &&
           (record.detail.rfind("Starting Read: ", 0) == 0 ||
            record.detail.rfind("Starting Write: ", 0) == 0 ||
            record.detail.rfind("Starting Clone: ", 0) == 0);
}

// Every record of the groups the read opened, then the groups are removed,
// as Load removes them.
void TakeRecords(uint32_t firstGroup, int32_t status, Problems* problems) {
    MessageList* list = MessageList::Shared();
    if (list == nullptr) {
        return;
    }
    std::vector<uint32_t> groups;
    if (status != kStatusClean && status != kStatusFatal) {
        groups.push_back(static_cast<uint32_t>(status));
    }
    for (uint32_t group = firstGroup; group < list->NextGroup(); ++group) {
        if (std::find(groups.begin(), groups.end(), group) == groups.end()) {
            groups.push_back(group);
        }
    }
    std::sort(groups.begin(), groups.end());
    for (uint32_t group : groups) {
        for (const MessageRecord& record : SelectGroup(group)) {
            if (IsScopeOpening(record)) {
                continue;
            }
            Problem problem;
            problem.line = record.line;
            problem.severity = record.level == kLevelWarning ? Severity::kWarning : Severity::kError;
            problem.message = record.detail.empty() ? record.text : record.detail;
            problems->push_back(std::move(problem));
        }
        RemoveMessages(group, 0);
    }
}

}  // namespace

LoadedTexture LoadTexture(const std::string& path) {
    LoadedTexture result;
    const std::string hostPath = platform::ToHostPath(path);
    std::error_code error;
    std::ifstream stream;
    if (!std::filesystem::is_directory(hostPath, error)) {
        stream.open(hostPath, std::ios::in);
    }
    if (!stream.is_open()) {
        result.problems.push_back({0, Severity::kError, "Unable to open file: " + path});
        return result;
    }
    result.opened = true;
    try {
        auto document = std::make_unique<Torvelle>();
        GlobalLockHold hold;
        MessageList* list = MessageList::Shared();
        const uint32_t firstGroup = list != nullptr ? list->NextGroup() : 0;
        int32_t mode = 2;
        const int32_t status = document->Read(stream, &mode);
        TakeRecords(firstGroup, status, &result.problems);
        if (status == kStatusFatal) {
            result.problems.push_back(
                {0, Severity::kError, "The file could not be read to its end (out of memory)"});
            return result;
        }
        result.loaded = std::none_of(result.problems.begin(), result.problems.end(), IsError);
        result.document = std::move(document);
    } catch (const std::bad_alloc&) {
        result.loaded = false;
        result.document.reset();
        result.problems.push_back({0, Severity::kError, "Out of memory while reading the file"});
    }
    return result;
}

}  // namespace check
