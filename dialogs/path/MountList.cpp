#include "dialogs/path/MountList.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <unordered_map>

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

// Asks whether a path is the folder's parent, each path once, and tells from the answers
// how many of a path's names lead to the folder when the path lies at the folder or below
// it. Once a question is not answered, `unanswered` names that path and nothing more is
// asked.
class FolderMatch {
public:
    FolderMatch(const std::vector<std::string>& tail, const std::function<Answer(const std::string&)>& isParent)
        : tail_(tail), isParent_(isParent) {}
    size_t TailSize() const { return tail_.size(); }
    // Whether the names up to `end` end with the first `count` names of the folder's path.
    bool EndsAs(const std::vector<std::string>& names, size_t end, size_t count) const {
        return end >= count && std::equal(tail_.begin(), tail_.begin() + static_cast<std::ptrdiff_t>(count),
                                          names.begin() + static_cast<std::ptrdiff_t>(end - count));
    }
    // Whether the path of the first `count` names is the folder's parent.
    bool IsParent(const std::vector<std::string>& names, size_t count) {
        if (!unanswered.empty()) return false;
        auto [it, fresh] = answers_.try_emplace("/" + Joined(names, 0, count), Answer::No);
        if (fresh) it->second = isParent_(it->first);
        if (it->second == Answer::NoAnswer) unanswered = it->first;
        return it->second == Answer::Yes;
    }
    std::optional<size_t> Depth(const std::vector<std::string>& names) {
        for (size_t end = tail_.size(); end <= names.size() && unanswered.empty(); ++end)
            if (EndsAs(names, end, tail_.size()) && IsParent(names, end - 1)) return end;
        return std::nullopt;
    }

    std::string unanswered;

private:
    const std::vector<std::string>& tail_;
    const std::function<Answer(const std::string&)>& isParent_;
    std::unordered_map<std::string, Answer> answers_;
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
    const size_t n = tail.size();
    std::vector<std::vector<std::string>> points, roots;
    points.reserve(mounts.size());
    roots.reserve(mounts.size());
    // Many mounts showing one folder (binds of it) are looked through once as a whole, not
    // once for each folder asked about below them, or the look grows with the square of
    // such mounts where folders below them are bound too. The questions about a path below
    // a member's point, in the order each member is asked them, are of three kinds: about
    // the point's own names (the chosen folder at the point or above it, `Scan` [0]); about
    // names reaching into the point (the point lying j - 1 names below the chosen folder's
    // parent, [j]), which are the same whatever lies below the point; and about names lying
    // wholly below the point (a `Wholly`, by those names). The system names a path from the
    // mounts on it, so that names wholly below the point lead to the same folder through
    // every member on which nothing else is mounted along them, and which no mount listed
    // later lies on or over: such members are answered alike, the first of them asked for
    // all. A member where another mount covers part of the path (a mount on top of a folder
    // on it, the member itself under another) is asked for itself. Each kind of question
    // goes through the members once for the group, as far as a question needs, a member's
    // questions asked in the order of the names they end at, the members in the list's.
    struct Scan {
        size_t next = 0;  // the first member not looked at yet
        size_t found = std::numeric_limits<size_t>::max();
    };
    struct Wholly {
        std::vector<size_t> ask;  // the members asked for themselves, and the first of the others
        size_t next = 0;          // the first of `ask` not asked yet
        size_t found = std::numeric_limits<size_t>::max();
    };
    struct Group {
        std::vector<size_t> members;
        std::vector<Scan> scans;
        std::unordered_map<std::string, Wholly> wholly;
        // The members a mount covers a folder below, by the path of that folder below the
        // point; the members another mount lies on or over. Made when first needed.
        bool covers = false;
        std::unordered_map<std::string, std::vector<size_t>> coveredAt;
        std::vector<size_t> hidden;
    };
    // The mounts by the folder of a file system they show (its device and path there), in
    // the list's order, and by their number.
    std::unordered_map<std::string, size_t> groupOf;
    std::vector<Group> groups;
    groups.reserve(mounts.size());
    std::unordered_map<std::string, size_t> byId;
    auto key = [](const std::string& device, const std::vector<std::string>& names, size_t count) {
        std::string k = device;
        k += '\0';
        for (size_t i = 0; i < count; ++i) (k += '/') += names[i];
        return k;
    };
    auto path = [](const std::vector<std::string>& names, size_t from, size_t to) {
        std::string k;
        for (size_t i = from; i < to; ++i) (k += '/') += names[i];
        return k;
    };
    for (size_t i = 0; i < mounts.size(); ++i) {
        points.push_back(PathNames(mounts[i].point));
        roots.push_back(PathNames(mounts[i].root));
        auto [it, fresh] = groupOf.try_emplace(key(mounts[i].device, roots.back(), roots.back().size()), groups.size());
        if (fresh) groups.push_back({{}, std::vector<Scan>(n), {}, false, {}, {}});
        groups[it->second].members.push_back(i);
        if (!mounts[i].id.empty()) byId[mounts[i].id] = i;
    }
    // Where mounts cover one another: the last mount listed at each point, and the points in
    // order, so that those below a point lie together. Made when first needed.
    std::unordered_map<std::string, size_t> lastAt;
    std::vector<const std::string*> ordered;
    auto findPoints = [&] {
        if (!lastAt.empty()) return;
        for (size_t i = 0; i < mounts.size(); ++i) lastAt[path(points[i], 0, points[i].size())] = i;
        for (const auto& [point, last] : lastAt) ordered.push_back(&point);
        std::sort(ordered.begin(), ordered.end(), [](const std::string* a, const std::string* b) { return *a < *b; });
    };
    // Whether a mount listed after the mount lies on its point or over it.
    auto hiddenAt = [&](size_t k) {
        std::string above;
        for (size_t count = 0; count <= points[k].size(); ++count) {
            if (count > 0) (above += '/') += points[k][count - 1];
            if (const auto it = lastAt.find(above); it != lastAt.end() && it->second > k) return true;
        }
        return false;
    };
    auto findCovers = [&](Group& group) {
        if (group.covers) return;
        group.covers = true;
        for (size_t at = 0; at < group.members.size(); ++at) {
            const size_t k = group.members[at];
            if (hiddenAt(k)) group.hidden.push_back(at);
            const std::string below = path(points[k], 0, points[k].size()) + '/';
            auto it = std::lower_bound(ordered.begin(), ordered.end(), below,
                                       [](const std::string* a, const std::string& b) { return *a < b; });
            for (; it != ordered.end() && (*it)->starts_with(below); ++it)
                group.coveredAt[(*it)->substr(below.size() - 1)].push_back(at);
        }
    };
    // The members a question about the names `names[0, count)` below the point is asked of.
    // A group of a few members is looked at member by member, one of many through where the
    // mounts cover its members.
    constexpr size_t kFew = 2;
    auto whollyOf = [&](Group& group, const std::vector<std::string>& names, size_t count) -> Wholly& {
        auto [it, fresh] = group.wholly.try_emplace(path(names, 0, count));
        if (!fresh) return it->second;
        findPoints();
        std::vector<size_t>& ask = it->second.ask;
        if (group.members.size() <= kFew) {
            for (size_t at = 0; at < group.members.size(); ++at) {
                const size_t k = group.members[at];
                bool covered = hiddenAt(k);
                std::string part = path(points[k], 0, points[k].size());
                for (size_t i = 0; i < count && !covered; ++i) covered = lastAt.count((part += '/') += names[i]) > 0;
                if (covered) ask.push_back(at);
            }
        } else {
            findCovers(group);
            ask = group.hidden;
            std::string part;
            for (size_t i = 0; i < count; ++i) {
                (part += '/') += names[i];
                if (const auto covered = group.coveredAt.find(part); covered != group.coveredAt.end())
                    ask.insert(ask.end(), covered->second.begin(), covered->second.end());
            }
            std::sort(ask.begin(), ask.end());
            ask.erase(std::unique(ask.begin(), ask.end()), ask.end());
        }
        size_t first = 0;
        while (first < ask.size() && ask[first] == first) ++first;
        if (first < group.members.size()) ask.insert(ask.begin() + static_cast<std::ptrdiff_t>(first), first);
        return it->second;
    };
    // The mount whose point lies nearest above a path: the one the path lies on.
    auto holding = [&](const std::vector<std::string>& names) {
        std::optional<size_t> best;
        for (size_t i = 0; i < mounts.size(); ++i)
            if (Below(names, points[i]) && (!best || points[i].size() >= points[*best].size())) best = i;
        return best ? mounts[*best].point : std::string("/");
    };
    auto unanswered = [&] { return MountReach{MountReach::Unanswered, {}, holding(PathNames(match.unanswered))}; };
    struct Found {
        std::vector<std::string> there;
        size_t depth = 0;
    };
    auto joined = [&](size_t k, const std::vector<std::string>& below) {
        std::vector<std::string> there = points[k];
        there.insert(there.end(), below.begin(), below.end());
        return there;
    };
    // The first member whose point, with `below` after it, lies at the chosen folder or
    // below it.
    auto firstOf = [&](Group& group, const std::vector<std::string>& below) -> std::optional<Found> {
        constexpr size_t kNone = std::numeric_limits<size_t>::max();
        const std::vector<size_t>& members = group.members;
        // The kinds of question `below` gives, in the order a member is asked them: the
        // point's own names; the point lying j - 1 names below the folder's parent (`below`
        // then begins as the folder's path ends, the point ends as the rest of it); the
        // folder's path ending j names into `below`.
        struct Kind {
            size_t j;
            Scan* scan;
            Wholly* wholly;
            size_t Next(const std::vector<size_t>& all) const {
                if (scan) return scan->next < all.size() ? scan->next : kNone;
                return wholly->next < wholly->ask.size() ? wholly->ask[wholly->next] : kNone;
            }
            size_t FoundAt() const { return scan ? scan->found : wholly->found; }
        };
        std::vector<Kind> kinds{{0, &group.scans[0], nullptr}};
        for (size_t j = 1; j < n && j <= below.size(); ++j)
            if (std::equal(below.begin(), below.begin() + static_cast<std::ptrdiff_t>(j),
                           tail.begin() + static_cast<std::ptrdiff_t>(n - j)))
                kinds.push_back({j, &group.scans[j], nullptr});
        for (size_t j = n; j <= below.size(); ++j)
            if (match.EndsAs(below, j, n)) kinds.push_back({j, nullptr, &whollyOf(group, below, j - 1)});
        size_t limit = kNone;
        for (const Kind& kind : kinds) limit = std::min(limit, kind.FoundAt());
        auto asks = [&](const Kind& kind, size_t k) {
            std::vector<std::string>& p = points[k];
            if (kind.j == 0) return match.Depth(p).has_value();
            const size_t size = p.size();
            if (kind.scan) {
                // The point ends as the folder's path does but for its last `j` names.
                if (!match.EndsAs(p, p.size(), n - kind.j)) return false;
                p.insert(p.end(), tail.begin() + static_cast<std::ptrdiff_t>(n - kind.j), tail.end() - 1);
            } else {
                p.insert(p.end(), below.begin(), below.begin() + static_cast<std::ptrdiff_t>(kind.j - 1));
            }
            const bool yes = match.IsParent(p, p.size());
            p.resize(size);
            return yes;
        };
        for (;;) {
            size_t at = limit;
            for (const Kind& kind : kinds) at = std::min(at, kind.Next(members));
            if (at >= limit) break;
            for (const Kind& kind : kinds) {
                if (kind.Next(members) != at) continue;
                const bool yes = asks(kind, members[at]);
                if (kind.scan) {
                    kind.scan->next = at + 1;
                    if (yes) kind.scan->found = at;
                } else {
                    ++kind.wholly->next;
                    if (yes) kind.wholly->found = at;
                }
                if (!match.unanswered.empty()) return std::nullopt;
                if (yes) {
                    limit = at;
                    break;
                }
            }
        }
        if (limit == kNone) return std::nullopt;
        std::vector<std::string> there = joined(members[limit], below);
        const std::optional<size_t> depth = match.Depth(there);
        if (!depth) return std::nullopt;
        return Found{std::move(there), *depth};
    };
    // Whether a folder of a file system, given by its path in that file system, lies at the
    // folder or below it, as shown at any mount of that file system whose root holds it:
    // the names that lead there from a mount point, and how many of them lead to the folder.
    auto reaching = [&](const std::string& device, const std::vector<std::string>& at) -> std::optional<Found> {
        std::string k = device;
        k += '\0';
        for (size_t count = 0; count <= at.size(); ++count) {
            if (count > 0) (k += '/') += at[count - 1];
            const auto it = groupOf.find(k);
            if (it == groupOf.end()) continue;
            const std::vector<std::string> below(at.begin() + static_cast<std::ptrdiff_t>(count), at.end());
            if (std::optional<Found> found = firstOf(groups[it->second], below)) return found;
            if (!match.unanswered.empty()) return std::nullopt;
        }
        return std::nullopt;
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
            found = reaching(mounts[on->second].device, at);
        } else if (const std::optional<size_t> depth = match.Depth(points[i])) {
            found = Found{points[i], *depth};
        }
        if (!match.unanswered.empty()) return unanswered();
        if (found)
            return {MountReach::MountPoint, Joined(found->there, found->depth, found->there.size()), mounts[i].point};
    }
    // What a mount shows, where another mount of the same file system shows it too.
    for (size_t i = 0; i < mounts.size(); ++i) {
        const std::optional<Found> found = reaching(mounts[i].device, roots[i]);
        if (!match.unanswered.empty()) return unanswered();
        if (found)
            return {MountReach::MountedElsewhere, Joined(found->there, found->depth, found->there.size()),
                    mounts[i].point};
    }
    return {};
}

}  // namespace tavrin::dialogs
