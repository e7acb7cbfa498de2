#include "dialogs/path/MountList.h"

#include <algorithm>
#include <map>
#include <optional>

namespace tavrin::dialogs {

namespace {

std::string Unescape(std::string_view field) {
    std::string out;
    auto octal = [&](size_t at) { return at < field.size() && field[at] >= '0' && field[at] <= '7'; };
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && octal(i + 1) && octal(i + 2) && octal(i + 3)) {
            out.push_back(static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0')));
            i += 3;
        } else {
            out.push_back(field[i]);
        }
    }
    return out;
}

std::string Joined(const std::vector<std::string>& names, size_t from, size_t to) {
    std::string out;
    for (size_t i = from; i < to; ++i) {
        if (i > from) out.push_back('/');
        out += names[i];
    }
    return out;
}

// Tells, for a path's names, how many of them lead to the folder when the path lies at
// the folder or below it. The parent's answers are kept: many mounts lie below the same
// folders.
class FolderMatch {
public:
    FolderMatch(const std::vector<std::string>& tail, const std::function<bool(const std::string&)>& isParent)
        : tail_(tail), isParent_(isParent) {}
    std::optional<size_t> Depth(const std::vector<std::string>& names) {
        const size_t n = tail_.size();
        for (size_t end = n; end <= names.size(); ++end) {
            if (!std::equal(tail_.begin(), tail_.end(), names.begin() + static_cast<std::ptrdiff_t>(end - n))) continue;
            const std::string parent = "/" + Joined(names, 0, end - 1);
            auto [it, fresh] = answers_.try_emplace(parent, false);
            if (fresh) it->second = isParent_(parent);
            if (it->second) return end;
        }
        return std::nullopt;
    }

private:
    const std::vector<std::string>& tail_;
    const std::function<bool(const std::string&)>& isParent_;
    std::map<std::string, bool> answers_;
};

}  // namespace

std::vector<MountEntry> ParseMountInfo(std::string_view text) {
    std::vector<MountEntry> out;
    while (!text.empty()) {
        const size_t end = std::min(text.find('\n'), text.size());
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        std::vector<std::string_view> fields;
        for (size_t at = 0; at <= line.size();) {
            const size_t next = std::min(line.find(' ', at), line.size());
            fields.push_back(line.substr(at, next - at));
            at = next + 1;
        }
        // Optional fields follow the sixth, up to a lone "-"; the kind comes after it.
        const auto dash = std::find(fields.begin() + std::min<std::ptrdiff_t>(6, std::ssize(fields)), fields.end(), "-");
        if (fields.size() < 6 || dash == fields.end() || dash + 1 == fields.end()) continue;
        if (fields[3].empty() || fields[3][0] != '/' || fields[4].empty() || fields[4][0] != '/') continue;
        out.push_back({std::string(fields[2]), Unescape(fields[3]), Unescape(fields[4]), std::string(*(dash + 1))});
    }
    return out;
}

std::vector<std::string> PathNames(std::string_view path) {
    std::vector<std::string> out;
    for (size_t at = 0; at < path.size();) {
        const size_t next = std::min(path.find('/', at), path.size());
        if (next > at) out.emplace_back(path.substr(at, next - at));
        at = next + 1;
    }
    return out;
}

MountReach FirstMountReaching(const std::vector<MountEntry>& mounts, const std::vector<std::string>& tail,
                              const std::function<bool(const std::string& path)>& isParent) {
    if (tail.empty()) return {};
    FolderMatch match(tail, isParent);
    std::vector<std::vector<std::string>> points, roots;
    for (const MountEntry& m : mounts) {
        points.push_back(PathNames(m.point));
        roots.push_back(PathNames(m.root));
    }
    for (size_t i = 0; i < mounts.size(); ++i)
        if (const std::optional<size_t> depth = match.Depth(points[i]))
            return {MountReach::MountPoint, Joined(points[i], *depth, points[i].size()), mounts[i].point};
    // What a mount shows, where another mount of the same file system shows it too: a
    // folder that mount holds, reached by the rest of the first one's root.
    for (size_t i = 0; i < mounts.size(); ++i) {
        for (size_t k = 0; k < mounts.size(); ++k) {
            if (k == i || mounts[k].device != mounts[i].device || roots[k].size() > roots[i].size() ||
                !std::equal(roots[k].begin(), roots[k].end(), roots[i].begin()))
                continue;
            std::vector<std::string> there = points[k];
            there.insert(there.end(), roots[i].begin() + static_cast<std::ptrdiff_t>(roots[k].size()), roots[i].end());
            if (const std::optional<size_t> depth = match.Depth(there))
                return {MountReach::MountedElsewhere, Joined(there, *depth, there.size()), mounts[i].point};
        }
    }
    return {};
}

}  // namespace tavrin::dialogs
