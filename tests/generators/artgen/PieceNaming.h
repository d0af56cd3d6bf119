// The island sprite names a piece gives its cells, worked out the way the piece code does it.
#pragma once

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace artgen_test {

struct PieceCell {
    PieceCell(int x, int y) : X(x), Y(y) {}
    int X = 0, Y = 0;  // offset from the centre cell, Y up
    std::string Prefix, Suffix;
};

// Cells of a piece in the template's array order: top row first, left to right.
inline std::vector<PieceCell> InArrayOrder(std::vector<PieceCell> cells) {
    std::vector<PieceCell> out;
    for (int y = 1; y >= -1; --y)
        for (int x = -1; x <= 1; ++x)
            for (const PieceCell& c : cells)
                if (c.X == x && c.Y == y) out.push_back(c);
    return out;
}

inline double Length(const PieceCell& c) {
    return std::sqrt(double(c.X * c.X + c.Y * c.Y));
}

// Gives every cell its prefix and suffix: "1x1", "2x1"/"1x2" with _0/_1, or "L<n>" with its
// end number, following the shape recognition of the piece's first frame.
inline std::vector<PieceCell> NamePiece(std::vector<PieceCell> cells) {
    cells = InArrayOrder(cells);
    const size_t n = cells.size();
    bool hor = false, right = false, yDir = false;
    const PieceCell* elbow = nullptr;
    const PieceCell* corner = nullptr;
    for (const PieceCell& c : cells) {
        if (!elbow && Length(c) == 1.0) elbow = &c;
        if (!corner && Length(c) > 1.0) corner = &c;
    }
    if (n == 2 && elbow) {
        hor = std::abs(elbow->X) > std::abs(elbow->Y);
        right = elbow->X > 0;
        yDir = elbow->Y > 0;
    }
    if (n == 3 && elbow && corner) {
        hor = std::abs(elbow->X) > std::abs(elbow->Y);
        right = corner->X > 0;
        yDir = corner->Y > 0;
    }
    for (PieceCell& c : cells) {
        c.Prefix = "1x1";
        const double d = Length(c);
        if (n == 2) {
            c.Prefix = hor ? "2x1" : "1x2";
            const bool isN = d == 1.0;
            const int v = ((hor && right == isN) || (!hor && yDir != isN)) ? 1 : 0;
            c.Suffix = "_" + std::to_string(v);
        } else if (n == 3) {
            int l = 0;
            if (hor && right)
                l = yDir ? 1 : 4;
            else if (hor)
                l = yDir ? 3 : 2;
            else if (right)
                l = yDir ? 2 : 3;
            else
                l = yDir ? 4 : 1;
            int end = 1;
            if (d != 1.0) {
                if (hor && right)
                    end = d < 1 ? 0 : 2;
                else if (d < 1)
                    end = yDir ? 0 : 2;
                else
                    end = yDir ? 2 : 0;
            }
            c.Prefix = "L" + std::to_string(l);
            c.Suffix = "_" + std::to_string(end);
        }
    }
    return cells;
}

struct PieceLayout {
    std::string Label;
    std::vector<PieceCell> Cells;
};

// Every well-formed piece the naming expects: one cell, two cells (centre and a neighbour),
// and three cells (centre, a neighbour as the elbow, and the corner next to that neighbour).
inline std::vector<PieceLayout> AllPieceLayouts() {
    std::vector<PieceLayout> out;
    out.push_back({"single", {{0, 0}}});
    const int side[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (const auto& s : side)
        out.push_back(
            {"pair(" + std::to_string(s[0]) + "," + std::to_string(s[1]) + ")", {{0, 0}, {s[0], s[1]}}});
    for (const auto& s : side) {
        for (int turn : {1, -1}) {
            const int kx = s[0] != 0 ? s[0] : turn, ky = s[1] != 0 ? s[1] : turn;
            out.push_back({"L(elbow " + std::to_string(s[0]) + "," + std::to_string(s[1]) + " corner " +
                               std::to_string(kx) + "," + std::to_string(ky) + ")",
                           {{0, 0}, {s[0], s[1]}, {kx, ky}}});
        }
    }
    for (PieceLayout& p : out) p.Cells = NamePiece(p.Cells);
    return out;
}

inline const std::vector<std::string>& Stages() {
    static const std::vector<std::string> s = {"_00", "_01"};  // in the shop, on the map
    return s;
}

}  // namespace artgen_test
