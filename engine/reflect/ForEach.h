/*
 * Repeats a macro over a list of items at preprocessing time, which is how ZELK_ENUM turns
 * enumerator names into table entries. It works in two stages: ZELK_FOR_EACH uses ZELK_FE_PICK to
 * find the item count by position and select the ZELK_FE_n of that number, then that macro handles
 * its first item and hands the rest to the next lower one, down to ZELK_FE_1. The chain, the
 * parameters of ZELK_FE_PICK and the name list in ZELK_FOR_EACH must end at the same number, so a
 * higher limit means extending all three together.
 */
#pragma once
// ZELK_FOR_EACH(m, ctx, a, b, c) expands to m(ctx, a) m(ctx, b) m(ctx, c); up to 64 items.
#define ZELK_EXPAND(x) x
// End of the chain. It takes exactly one item and has no ellipsis, so a count that came out too
// low would stop the build here with surplus arguments instead of silently dropping items.
#define ZELK_FE_1(m, c, x) m(c, x)
// A macro is not expanded again inside its own expansion, so the loop needs a separate macro for
// each length. The results are placed side by side with no separator: m must supply its own, as
// ZELK_ENUM_ENTRY does with its trailing comma. ZELK_EXPAND forces one more scan, because the
// traditional MSVC preprocessor passes __VA_ARGS__ on as a single argument and x would otherwise
// swallow the whole remainder.
#define ZELK_FE_2(m, c, x, ...) m(c, x) ZELK_EXPAND(ZELK_FE_1(m, c, __VA_ARGS__))
// With items a, b, c this emits m(c, x) for a, then ZELK_FE_2 gets b, c and ZELK_FE_1 gets c, so
// the output keeps the order of the list.
#define ZELK_FE_3(m, c, x, ...) m(c, x) ZELK_EXPAND(ZELK_FE_2(m, c, __VA_ARGS__))
#define ZELK_FE_4(m, c, x, ...) m(c, x) ZELK_EXPAND(ZELK_FE_3(m, c, __VA_ARGS__))
#define ZELK_FE_5(m, c, x, ...) m(c, x) ZELK_EXPAND(ZELK_FE_4(m, c, __VA_ARGS__))
#define ZELK_FE_6(m, c, x, ...) m(c, x) ZELK_EXPAND(ZELK_FE_5(m, c, __VA_ARGS__))
#define ZELK_FE_7(m, c, x, ...) m(c, x) ZELK_EXPAND(ZELK_FE_6(m, c, __VA_ARGS__))
#define ZELK_FE_8(m, c, x, ...) m(c, x) ZELK_EXPAND(ZELK_FE_7(m, c, __VA_ARGS__))
#define ZELK_FE_9(m, c, x, ...) m(c, x) ZELK_EXPAND(ZELK_FE_8(m, c, __VA_ARGS__))
#define ZELK_FE_10(m, c, x, ...) m(c, x) ZELK_EXPAND(ZELK_FE_9(m, c, __VA_ARGS__))
#define ZELK_FE_11(m, c, x, ...) m(c, x) ZELK_EXPAND(ZELK_FE_10(m, c, __VA_ARGS__))
#define ZELK_FE_12(m, c, x, ...) m(c, x) ZELK_EXPAND(ZELK_FE_11(m, c, __VA_ARGS__))
#define ZELK_FE_13(m, c, x, ...) m(c, x) ZELK_EXPAND(ZELK_FE_12(m, c, __VA_ARGS__))
#define ZELK_FE_14(m, c, x, ...) m(c, x) ZELK_EXPAND(ZELK_FE_13(m, c, __VA_ARGS__))
#define ZELK_FE_15(m, c, x, ...) m(c, x) ZELK_EXPAND(ZELK_FE_14(m, c, __VA_ARGS__))
#define ZELK_FE_16(m, c, x, ...) m(c, x) ZELK_EXPAND(ZELK_FE_15(m, c, __VA_ARGS__))
#define ZELK_FE_17(m, c, x, ...) m(c, x) ZELK_EXPAND(ZELK_FE_16(m, c, __VA_ARGS__))
#define ZELK_FE_18(m, c, x, ...) m(c, x) ZELK_EXPAND(ZELK_FE_17(m, c, __VA_ARGS__))
#define ZELK_FE_19(m, c, x, ...) m(c, x) ZELK_EXPAND(ZELK_FE_18(m, c, __VA_ARGS__))
#define ZELK_FE_20(m, c, x, ...) m(c, x) ZELK_EXPAND(ZELK_FE_19(m, c, __VA_ARGS__))
#define ZELK_FE_21(m, c, x, ...) m(c, x) ZELK_EXPAND(ZELK_FE_20(m, c, __VA_ARGS__))
#define ZELK_FE_22(m, c, x, ...) m(c, x) ZELK_EXPAND(ZELK_FE_21(m, c, __VA_ARGS__))
#define ZELK_FE_23(m, c, x, ...) m(c, x) ZELK_EXPAND(ZELK_FE_22(m, c, __VA_ARGS__))
#define ZELK_FE_24(m, c, x, ...) m(c, x) ZELK_EXPAND(ZELK_FE_23(m, c, __VA_ARGS__))
#define ZELK_FE_25(m, c, x, ...) m(c, x) ZELK_EXPAND(ZELK_FE_24(m, c, __VA_ARGS__))
#define ZELK_FE_26(m, c, x, ...) m(c, x) ZELK_EXPAND(ZELK_FE_25(m, c, __VA_ARGS__))
#define ZELK_FE_27(m, c, x, ...) m(c, x) ZELK_EXPAND(ZELK_FE_26(m, c, __VA_ARGS__))
#define ZELK_FE_28(m, c, x, ...) m(c, x) ZELK_EXPAND(ZELK_FE_27(m, c, __VA_ARGS__))
#define ZELK_FE_29(m, c, x, ...) m(c, x) ZELK_EXPAND(ZELK_FE_28(m, c, __VA_ARGS__))
#define ZELK_FE_30(m, c, x, ...) m(c, x) ZELK_EXPAND(ZELK_FE_29(m, c, __VA_ARGS__))
#define ZELK_FE_31(m, c, x, ...) m(c, x) ZELK_EXPAND(ZELK_FE_30(m, c, __VA_ARGS__))
#define ZELK_FE_32(m, c, x, ...) m(c, x) ZELK_EXPAND(ZELK_FE_31(m, c, __VA_ARGS__))
#define ZELK_FE_33(m, c, x, ...) m(c, x) ZELK_EXPAND(ZELK_FE_32(m, c, __VA_ARGS__))
#define ZELK_FE_34(m, c, x, ...) m(c, x) ZELK_EXPAND(ZELK_FE_33(m, c, __VA_ARGS__))
#define ZELK_FE_35(m, c, x, ...) m(c, x) ZELK_EXPAND(ZELK_FE_34(m, c, __VA_ARGS__))
#define ZELK_FE_36(m, c, x, ...) m(c, x) ZELK_EXPAND(ZELK_FE_35(m, c, __VA_ARGS__))
#define ZELK_FE_37(m, c, x, ...) m(c, x) ZELK_EXPAND(ZELK_FE_36(m, c, __VA_ARGS__))
#define ZELK_FE_38(m, c, x, ...) m(c, x) ZELK_EXPAND(ZELK_FE_37(m, c, __VA_ARGS__))
#define ZELK_FE_39(m, c, x, ...) m(c, x) ZELK_EXPAND(ZELK_FE_38(m, c, __VA_ARGS__))
#define ZELK_FE_40(m, c, x, ...) m(c, x) ZELK_EXPAND(ZELK_FE_39(m, c, __VA_ARGS__))
#define ZELK_FE_41(m, c, x, ...) m(c, x) ZELK_EXPAND(ZELK_FE_40(m, c, __VA_ARGS__))
#define ZELK_FE_42(m, c, x, ...) m(c, x) ZELK_EXPAND(ZELK_FE_41(m, c, __VA_ARGS__))
#define ZELK_FE_43(m, c, x, ...) m(c, x) ZELK_EXPAND(ZELK_FE_42(m, c, __VA_ARGS__))
#define ZELK_FE_44(m, c, x, ...) m(c, x) ZELK_EXPAND(ZELK_FE_43(m, c, __VA_ARGS__))
#define ZELK_FE_45(m, c, x, ...) m(c, x) ZELK_EXPAND(ZELK_FE_44(m, c, __VA_ARGS__))
#define ZELK_FE_46(m, c, x, ...) m(c, x) ZELK_EXPAND(ZELK_FE_45(m, c, __VA_ARGS__))
#define ZELK_FE_47(m, c, x, ...) m(c, x) ZELK_EXPAND(ZELK_FE_46(m, c, __VA_ARGS__))
#define ZELK_FE_48(m, c, x, ...) m(c, x) ZELK_EXPAND(ZELK_FE_47(m, c, __VA_ARGS__))
#define ZELK_FE_49(m, c, x, ...) m(c, x) ZELK_EXPAND(ZELK_FE_48(m, c, __VA_ARGS__))
#define ZELK_FE_50(m, c, x, ...) m(c, x) ZELK_EXPAND(ZELK_FE_49(m, c, __VA_ARGS__))
#define ZELK_FE_51(m, c, x, ...) m(c, x) ZELK_EXPAND(ZELK_FE_50(m, c, __VA_ARGS__))
#define ZELK_FE_52(m, c, x, ...) m(c, x) ZELK_EXPAND(ZELK_FE_51(m, c, __VA_ARGS__))
#define ZELK_FE_53(m, c, x, ...) m(c, x) ZELK_EXPAND(ZELK_FE_52(m, c, __VA_ARGS__))
#define ZELK_FE_54(m, c, x, ...) m(c, x) ZELK_EXPAND(ZELK_FE_53(m, c, __VA_ARGS__))
#define ZELK_FE_55(m, c, x, ...) m(c, x) ZELK_EXPAND(ZELK_FE_54(m, c, __VA_ARGS__))
#define ZELK_FE_56(m, c, x, ...) m(c, x) ZELK_EXPAND(ZELK_FE_55(m, c, __VA_ARGS__))
#define ZELK_FE_57(m, c, x, ...) m(c, x) ZELK_EXPAND(ZELK_FE_56(m, c, __VA_ARGS__))
#define ZELK_FE_58(m, c, x, ...) m(c, x) ZELK_EXPAND(ZELK_FE_57(m, c, __VA_ARGS__))
#define ZELK_FE_59(m, c, x, ...) m(c, x) ZELK_EXPAND(ZELK_FE_58(m, c, __VA_ARGS__))
#define ZELK_FE_60(m, c, x, ...) m(c, x) ZELK_EXPAND(ZELK_FE_59(m, c, __VA_ARGS__))
#define ZELK_FE_61(m, c, x, ...) m(c, x) ZELK_EXPAND(ZELK_FE_60(m, c, __VA_ARGS__))
#define ZELK_FE_62(m, c, x, ...) m(c, x) ZELK_EXPAND(ZELK_FE_61(m, c, __VA_ARGS__))
#define ZELK_FE_63(m, c, x, ...) m(c, x) ZELK_EXPAND(ZELK_FE_62(m, c, __VA_ARGS__))
#define ZELK_FE_64(m, c, x, ...) m(c, x) ZELK_EXPAND(ZELK_FE_63(m, c, __VA_ARGS__))
// Returns its 65th argument and discards the others. The items placed in front push the candidate
// names to the right, so which name reaches NAME depends only on how many items there are.
#define ZELK_FE_PICK(_1, _2, _3, _4, _5, _6, _7, _8, _9, _10, _11, _12, _13, _14, _15, _16, _17, _18, _19, \
                     _20, _21, _22, _23, _24, _25, _26, _27, _28, _29, _30, _31, _32, _33, _34, _35, _36,   \
                     _37, _38, _39, _40, _41, _42, _43, _44, _45, _46, _47, _48, _49, _50, _51, _52, _53,   \
                     _54, _55, _56, _57, _58, _59, _60, _61, _62, _63, _64, NAME, ...)                     \
    NAME
// The names run downwards so that the shift equals the count. With 3 items, ZELK_FE_64 sits in
// position 4 and position 65 holds ZELK_FE_3; with 64 items, ZELK_FE_64 itself is in position 65.
// With 65 items the last item would land on NAME and be used as the macro name. An empty list
// still counts as one empty argument and selects ZELK_FE_1. Commas inside parentheses do not split
// an item, and m cannot use ZELK_FOR_EACH itself, since the name is not expanded again within its
// own expansion.
#define ZELK_FOR_EACH(m, c, ...)                                                                            \
    ZELK_EXPAND(ZELK_FE_PICK(__VA_ARGS__, ZELK_FE_64, ZELK_FE_63, ZELK_FE_62, ZELK_FE_61, ZELK_FE_60,       \
                             ZELK_FE_59, ZELK_FE_58, ZELK_FE_57, ZELK_FE_56, ZELK_FE_55, ZELK_FE_54,        \
                             ZELK_FE_53, ZELK_FE_52, ZELK_FE_51, ZELK_FE_50, ZELK_FE_49, ZELK_FE_48,        \
                             ZELK_FE_47, ZELK_FE_46, ZELK_FE_45, ZELK_FE_44, ZELK_FE_43, ZELK_FE_42,        \
                             ZELK_FE_41, ZELK_FE_40, ZELK_FE_39, ZELK_FE_38, ZELK_FE_37, ZELK_FE_36,        \
                             ZELK_FE_35, ZELK_FE_34, ZELK_FE_33, ZELK_FE_32, ZELK_FE_31, ZELK_FE_30,        \
                             ZELK_FE_29, ZELK_FE_28, ZELK_FE_27, ZELK_FE_26, ZELK_FE_25, ZELK_FE_24,        \
                             ZELK_FE_23, ZELK_FE_22, ZELK_FE_21, ZELK_FE_20, ZELK_FE_19, ZELK_FE_18,        \
                             ZELK_FE_17, ZELK_FE_16, ZELK_FE_15, ZELK_FE_14, ZELK_FE_13, ZELK_FE_12,        \
                             ZELK_FE_11, ZELK_FE_10, ZELK_FE_9, ZELK_FE_8, ZELK_FE_7, ZELK_FE_6, ZELK_FE_5, \
                             ZELK_FE_4, ZELK_FE_3, ZELK_FE_2, ZELK_FE_1)(m, c, __VA_ARGS__))
