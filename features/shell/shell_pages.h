#pragma once

#include "features/tv/tv_info.h"

#include <QString>

#include <functional>
#include <vector>

class BraxApp;
class FloorController;
class QWidget;

// The shell's pages, in sidebar order (`register` is a keyword, hence the
// underscore).
enum class Page { dashboard, floor, buffet, customers, register_, agents, sessions, devices, tariffs, settings };

struct PageEntry
{
    Page page;
    // Shown in the sidebar and the top bar.
    QString label;
    // A rounded Material icon name.
    QString icon;
};

// The page table, in sidebar order; a page's index is its position here.
const std::vector<PageEntry> &shellPages();
const PageEntry &pageEntry(Page page);
int pageIndex(Page page);

// What a page is built with; every service comes from the app.
struct PageContext
{
    BraxApp &app;
    FloorController &floor;
    // Makes the page at an index of the table current.
    std::function<void(int index)> navigate;
    // The floor page's way out by key: "register", else settings.
    std::function<void(const QString &key)> floorNavigate;
    TvInfo tv;
};

// The one place where the shell's pages are made: a new screen element for
// the page, owned by the caller.
QWidget *createPage(Page page, const PageContext &context);
