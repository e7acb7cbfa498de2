/*
 * Stands in for the window side of a ListModel in the core tests. Each drawing or notification
 * call the model makes is counted or appended to a public vector. Each visibility, placement or
 * text setter stores into a two-slot array that the matching getter reads back, so a test can
 * check both what the model asked for and the state it will see next. Fixture ties one FakeUi to
 * one ListModel and starts the model at a given client size.
 */
#pragma once
// A ListUi that records what the model asks for, for the core tests.
#include <map>
#include <string>
#include <vector>

#include "listview/core/ListModel.h"

namespace tavrin::listview::fake {

struct FakeUi : ListUi {
    ListModel* model = nullptr;
    int repaints = 0;
    std::vector<CellRef> cells;        // DrawCell calls
    std::vector<int32_t> tips;         // DrawTip calls
    std::vector<std::pair<int, bool>> frames;
    std::vector<int> restored;
    int toolbarPaints = 0;
    bool visible[2] = {false, false};
    Rect placed[2];
    bool marquee = false;
    PointF marqueeFrom, marqueeTo;
    bool boxVisible[2] = {false, false};
    Rect boxRect[2];
    std::wstring boxText[2];
    bool splitter = false;
    int32_t splitterX = 0;
    struct ToolBarUp { int16_t index; float x, y; };
    std::vector<ToolBarUp> toolBarUps;

    // Maps each enum to a slot of the two-element arrays: Bar::Left and Box::Find go to slot 0,
    // and every other value goes to slot 1.
    static int I(Bar b) { return b == Bar::Left ? 0 : 1; }
    static int I(Box b) { return b == Box::Find ? 0 : 1; }

    void Repaint() override { ++repaints; }
    void DrawCell(int32_t pos, int32_t row0, int32_t col0) override { cells.push_back({pos, row0, col0}); }
    void DrawTip(int32_t pos) override { tips.push_back(pos); }
    void PaintToolbar() override { ++toolbarPaints; }
    void DrawButtonFrame(int b, bool pressed) override { frames.push_back({b, pressed}); }
    void RestoreButton(int b) override { restored.push_back(b); }
    void DrawBorderLines() override {}
    void ClearSurface() override {}
    bool ScrollVisible(Bar b) const override { return visible[I(b)]; }
    void SetScrollVisible(Bar b, bool v) override { visible[I(b)] = v; }
    // Stores the rectangle as left, top, right, bottom, so 10, 20, 5, 8 is kept as {10, 20, 15,
    // 28}. When a model is attached, it also hands the width and height back to that model's
    // scrollbar.
    void PlaceScroll(Bar b, int32_t l, int32_t t, int32_t w, int32_t h) override {
        placed[I(b)] = {l, t, l + w, t + h};
        if (model) model->Scroll(b).Relayout(w, h);
    }
    void SetMarquee(bool v, PointF a, PointF b) override { marquee = v; marqueeFrom = a; marqueeTo = b; }
    bool BoxVisible(Box b) const override { return boxVisible[I(b)]; }
    void ShowBox(Box b, int32_t l, int32_t t, int32_t w, int32_t h) override {
        boxVisible[I(b)] = true;
        boxRect[I(b)] = {l, t, l + w, t + h};
    }
    void HideBox(Box b) override { boxVisible[I(b)] = false; }
    std::wstring BoxText(Box b) const override { return boxText[I(b)]; }
    void SetBoxText(Box b, const std::wstring& s) override { boxText[I(b)] = s; }
    void ShowSplitter(int32_t x, int32_t, int32_t) override { splitter = true; splitterX = x; }
    void HideSplitter() override { splitter = false; }
    void FireToolBarUp(int16_t index, float x, float y) override { toolBarUps.push_back({index, x, y}); }
    // Clears only the call records and counters. Visibility, placement, box, marquee and splitter
    // state stay as the model last set them.
    void Reset() { repaints = 0; cells.clear(); tips.clear(); frames.clear(); restored.clear(); toolBarUps.clear(); toolbarPaints = 0; }
};

// A model with a fake window of the given client size.
struct Fixture {
    FakeUi ui;
    // Declared after ui, so ui is constructed first and the model is built on an already
    // constructed ui.
    ListModel model{ui};
    Fixture(int32_t w = 300, int32_t h = 200) {
        // Attached before SetSize and Start, so any PlaceScroll they cause already reaches the
        // model.
        ui.model = &model;
        model.SetSize(w, h, w, h);
        model.Start();
    }
    // Adds items prefix1 to prefixN, passing i as the fourth argument, then runs Start and Display
    // again after the adds.
    void Fill(int n, const std::wstring& prefix = L"item") {
        for (int i = 1; i <= n; ++i) {
            int32_t p = 0;
            model.Store().AddItem(prefix + std::to_wstring(i), L"", L"", i, -1, L"", p);
        }
        model.Start();
        model.Display();
    }
};

}  // namespace tavrin::listview::fake
