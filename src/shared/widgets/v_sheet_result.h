#pragma once

#include "shared/widgets/v_sheet.h"

#include <QCoroFuture>
#include <QCoroTask>
#include <QFuture>
#include <QPointer>
#include <QPromise>

#include <functional>
#include <memory>

// Completes when the sheet holding `content` closes, with what `outcome` reads from the content
// then. The content goes with its sheet, so it is read at that moment or not at all (a default
// Result); the promise outlives the sheet, so the answer comes even when the window goes first.
template <typename Content, typename Result>
QCoro::Task<Result> untilSheetClosed(Content *content, std::function<Result(const Content &)> outcome)
{
    VSheet *sheet = nullptr;
    for (QWidget *w = content ? content->parentWidget() : nullptr; w && !sheet; w = w->parentWidget())
        sheet = qobject_cast<VSheet *>(w);
    auto promise = std::make_shared<QPromise<Result>>();
    promise->start();
    auto answer = [promise, outcome, form = QPointer<Content>(content)] {
        if (promise->future().isFinished())
            return;
        promise->addResult(form ? outcome(*form) : Result{});
        promise->finish();
    };
    if (sheet) {
        QObject::connect(sheet, &VSheet::closed, sheet, answer);
        QObject::connect(sheet, &QObject::destroyed, answer);
    } else {
        answer();
    }
    const QFuture<Result> result = promise->future();
    co_return co_await result;
}
