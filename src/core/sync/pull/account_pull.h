#pragma once

#include <QCoroTask>

#include <nlohmann/json.hpp>

#include <vector>

struct PullContext;

// The chart of accounts, whole on every run: "/accounts/tree", or when that fails the flat
// "/accounts" list, into accounts in one transaction, parents before their children. Accounts
// the server no longer lists go, except system accounts and those never sent; after a fallback
// list that fills its page of 500 nothing goes, as the chart may be longer.
class AccountPull
{
public:
    using json = nlohmann::ordered_json;

    // Throws when the fallback request fails too, or a write fails (nothing of the chart kept).
    static QCoro::Task<void> run(PullContext &ctx);

    // One account node of the flattened tree: the node without its children, "parent_id" set
    // to its parent's "id" when it sits under one.
    struct Node
    {
        json record;
        bool hasChildren = false;
    };
    // Pre-order: every parent before its children. Elements that are not objects are skipped.
    static void flattenAccountTree(const std::vector<json> &nodes, std::vector<Node> &out,
                                   const json *parentId = nullptr);
};
