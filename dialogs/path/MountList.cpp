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
// the folder or below it. Each parent's answer is kept: many mounts lie below the same
// folders. Once a question is not answered, `unanswered` names that path and nothing
// more is asked.
class FolderMatch {
public:
    FolderMatch(const std::vector<std::string>& tail, const std::function<Answer(const std::string&)>& isParent)
        : tail_(tail), isParent_(isParent) {}
    std::optional<size_t> Depth(const std::vector<std::string>& names) {
        const size_t n = tail_.size();
        for (size_t end = n; end <= names.size() && unanswered.empty(); ++end) {
            if (!std::equal(tail_.begin(), tail_.end(), names.begin() + static_cast<std::ptrdiff_t>(end - n))) continue;
            const std::string parent = "/" + Joined(names, 0, end - 1);
            auto [it, fresh] = answers_.try_emplace(parent, Answer::No);
            if (fresh) it->second = isParent_(parent);
            if (it->second == Answer::Yes) return end;
            if (it->second == Answer::NoAnswer) unanswered = parent;
        }
        return std::nullopt;
    }

    std::string unanswered;

private:
    const std::vector<std::string>& tail_;
    const std::function<Answer(const std::string&)>& isParent_;
    std::map<std::string, Answer> answers_;
};

// The names below `names`' first `prefix` ones, when those are `prefix`.
std::optional<std::vector<std::string>> Below(const std::vector<std::string>& names,
                                              const std::vector<std::string>& prefix) {
    if (prefix.size() > names.size() || !std::equal(prefix.begin(), prefix.end(), names.begin())) return std::nullopt;
    return std::vector<std::string>(names.begin() + static_cast<std::ptrdiff_t>(prefix.size()), names.end());
}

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
        out.push_back({std::string(fields[2]), Unescape(fields[3]), Unescape(fields[4]), std::string(*(dash + 1)),
                       std::string(fields[0]), std::string(fields[1])});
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
                              const std::function<Answer(const std::string& path)>& isParent) {
    if (tail.empty()) return {};
    FolderMatch match(tail, isParent);
    std::vector<std::vector<std::string>> points, roots;
    // The mounts by their file system and the folder of it they show, and by their number.
    std::map<std::string, std::vector<size_t>> showing;
    std::map<std::string, size_t> byId;
    auto key = [](const std::string& device, const std::vector<std::string>& names, size_t count) {
        return device + '\0' + Joined(names, 0, count);
    };
    for (size_t i = 0; i < mounts.size(); ++i) {
        points.push_back(PathNames(mounts[i].point));
        roots.push_back(PathNames(mounts[i].root));
        showing[key(mounts[i].device, roots.back(), roots.back().size())].push_back(i);
        if (!mounts[i].id.empty()) byId[mounts[i].id] = i;
    }
    // The mount whose point lies nearest above a path: the one the path lies on.
    auto holding = [&](const std::vector<std::string>& names) {
        std::optional<size_t> best;
        for (size_t i = 0; i < mounts.size(); ++i)
            if (Below(names, points[i]) && (!best || points[i].size() >= points[*best].size())) best = i;
        return best ? mounts[*best].point : std::string("/");
    };
    auto unanswered = [&] { return MountReach{MountReach::Unanswered, {}, holding(PathNames(match.unanswered))}; };
    // Whether a folder of a file system, given by its path in that file system, lies at the
    // folder or below it, as shown at any mount of that file system whose root holds it:
    // the names that lead there from a mount point, and how many of them lead to the folder.
    struct Found {
        std::vector<std::string> there;
        size_t depth = 0;
    };
    auto reaching = [&](const std::string& device, const std::vector<std::string>& at) -> std::optional<Found> {
        for (size_t count = 0; count <= at.size(); ++count) {
            const auto it = showing.find(key(device, at, count));
            if (it == showing.end()) continue;
            for (size_t k : it->second) {
                std::vector<std::string> there = points[k];
                there.insert(there.end(), at.begin() + static_cast<std::ptrdiff_t>(count), at.end());
                if (const std::optional<size_t> depth = match.Depth(there)) return Found{std::move(there), *depth};
                if (!match.unanswered.empty()) return std::nullopt;
            }
        }
        return std::nullopt;
    };
    // Many mounts can ask the same: binds of one folder show it alike, and mounts made at
    // the same place of those binds lie on it alike. Each folder of a file system is
    // looked for once, or the search grows with the square of such mounts.
    std::map<std::string, std::optional<Found>> looked;
    auto reachingOnce = [&](const std::string& device, const std::vector<std::string>& at) {
        const auto [it, fresh] = looked.try_emplace(key(device, at, at.size()));
        if (fresh) it->second = reaching(device, at);
        return it->second;
    };
    for (size_t i = 0; i < mounts.size(); ++i) {
        // A mount point is a folder of the file system of the mount it lies on.
        std::optional<Found> found;
        const auto on = byId.find(mounts[i].parent);
        const std::optional<std::vector<std::string>> rest =
            on == byId.end() || on->second == i ? std::nullopt : Below(points[i], points[on->second]);
        if (rest) {
            std::vector<std::string> at = roots[on->second];
            at.insert(at.end(), rest->begin(), rest->end());
            found = reachingOnce(mounts[on->second].device, at);
        } else if (const std::optional<size_t> depth = match.Depth(points[i])) {
            found = Found{points[i], *depth};
        }
        if (!match.unanswered.empty()) return unanswered();
        if (found)
            return {MountReach::MountPoint, Joined(found->there, found->depth, found->there.size()), mounts[i].point};
    }
    // What a mount shows, where another mount of the same file system shows it too.
    for (size_t i = 0; i < mounts.size(); ++i) {
        const std::optional<Found> found = reachingOnce(mounts[i].device, roots[i]);
        if (!match.unanswered.empty()) return unanswered();
        if (found)
            return {MountReach::MountedElsewhere, Joined(found->there, found->depth, found->there.size()),
                    mounts[i].point};
    }
    return {};
}

}  // namespace tavrin::dialogs
