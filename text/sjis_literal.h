#pragma once

#include <cstddef>
#include <string_view>

namespace text {

// Screen and file texts are Shift-JIS (code page 932). The source keeps them
// readable as UTF-8; ToSjis turns a literal into its code page 932 bytes while
// compiling, so the program holds the same bytes whatever the compiler's
// execution character set. A character missing from the table below stops the
// build.

template <std::size_t N>
struct SjisLiteral {
  char bytes[N]{};
  std::size_t length = 0;

  constexpr const char* c_str() const { return bytes; }
  constexpr std::string_view view() const { return {bytes, length}; }
};

namespace sjis_literal_detail {

struct Mapping {
  char32_t code;
  unsigned short sjis;
};

// The Japanese characters of the program's own texts, with their code page
// 932 codes.
inline constexpr Mapping kTable[] = {
    {0x3042, 0x82A0},  // あ
    {0x3044, 0x82A2},  // い
    {0x304B, 0x82A9},  // か
    {0x304C, 0x82AA},  // が
    {0x304F, 0x82AD},  // く
    {0x3055, 0x82B3},  // さ
    {0x3057, 0x82B5},  // し
    {0x305B, 0x82B9},  // せ
    {0x305D, 0x82BB},  // そ
    {0x3060, 0x82BE},  // だ
    {0x3066, 0x82C4},  // て
    {0x3068, 0x82C6},  // と
    {0x306A, 0x82C8},  // な
    {0x306E, 0x82CC},  // の
    {0x306F, 0x82CD},  // は
    {0x307E, 0x82DC},  // ま
    {0x307F, 0x82DD},  // み
    {0x3080, 0x82DE},  // む
    {0x3089, 0x82E7},  // ら
    {0x308A, 0x82E8},  // り
    {0x308B, 0x82E9},  // る
    {0x308C, 0x82EA},  // れ
    {0x308F, 0x82ED},  // わ
    {0x3092, 0x82F0},  // を
    {0x3093, 0x82F1},  // ん
    {0x30A1, 0x8340},  // ァ
    {0x30A4, 0x8343},  // イ
    {0x30AA, 0x8349},  // オ
    {0x30AD, 0x834C},  // キ
    {0x30B9, 0x8358},  // ス
    {0x30BA, 0x8359},  // ズ
    {0x30BD, 0x835C},  // ソ
    {0x30C3, 0x8362},  // ッ
    {0x30C8, 0x8367},  // ト
    {0x30C9, 0x8368},  // ド
    {0x30D5, 0x8374},  // フ
    {0x30DD, 0x837C},  // ポ
    {0x30EB, 0x838B},  // ル
    {0x30EC, 0x838C},  // レ
    {0x30EF, 0x838F},  // ワ
    {0x30F3, 0x8393},  // ン
    {0x30FB, 0x8145},  // ・
    {0x30FC, 0x815B},  // ー
    {0x4E07, 0x969C},  // 万
    {0x4E0A, 0x8FE3},  // 上
    {0x4E86, 0x97B9},  // 了
    {0x4EBA, 0x906C},  // 人
    {0x4F4D, 0x88CA},  // 位
    {0x4F55, 0x89BD},  // 何
    {0x5186, 0x897E},  // 円
    {0x5206, 0x95AA},  // 分
    {0x521D, 0x8F89},  // 初
    {0x524D, 0x914F},  // 前
    {0x52DD, 0x8F9F},  // 勝
    {0x5316, 0x89BB},  // 化
    {0x5358, 0x9250},  // 単
    {0x53D6, 0x8EE6},  // 取
    {0x53E3, 0x8CFB},  // 口
    {0x5408, 0x8D87},  // 合
    {0x542B, 0x8ADC},  // 含
    {0x56DE, 0x89F1},  // 回
    {0x5728, 0x8DDD},  // 在
    {0x5897, 0x919D},  // 増
    {0x58F2, 0x9484},  // 売
    {0x5909, 0x95CF},  // 変
    {0x5927, 0x91E5},  // 大
    {0x5B9A, 0x92E8},  // 定
    {0x5E74, 0x944E},  // 年
    {0x623B, 0x96DF},  // 戻
    {0x62BC, 0x899F},  // 押
    {0x63A8, 0x9084},  // 推
    {0x65B0, 0x9056},  // 新
    {0x65E5, 0x93FA},  // 日
    {0x6642, 0x8E9E},  // 時
    {0x6708, 0x8C8E},  // 月
    {0x67A0, 0x9867},  // 枠
    {0x6B21, 0x8E9F},  // 次
    {0x6BD4, 0x94E4},  // 比
    {0x6C17, 0x8B43},  // 気
    {0x6D41, 0x97AC},  // 流
    {0x6D88, 0x8FC1},  // 消
    {0x7387, 0x97A6},  // 率
    {0x73FE, 0x8CBB},  // 現
    {0x756A, 0x94D4},  // 番
    {0x767A, 0x94AD},  // 発
    {0x7740, 0x9285},  // 着
    {0x793A, 0x8EA6},  // 示
    {0x7D42, 0x8F49},  // 終
    {0x7D44, 0x9167},  // 組
    {0x8868, 0x955C},  // 表
    {0x8907, 0x95A1},  // 複
    {0x898F, 0x8B4B},  // 規
    {0x8AAD, 0x93C7},  // 読
    {0x8CC7, 0x8E91},  // 資
    {0x8FBC, 0x8D9E},  // 込
    {0x9023, 0x9841},  // 連
    {0x91D1, 0x8BE0},  // 金
    {0x9801, 0x95C5},  // 頁
    {0x9806, 0x8F87},  // 順
    {0x984D, 0x8A7A},  // 額
    {0x99AC, 0x946E},  // 馬
    {0xFF1A, 0x8146},  // ：
    {0xFF32, 0x8271},  // Ｒ
    {0xFF5E, 0x8160},  // ～
};

// constexpr, not consteval: clang 14 refuses a consteval call with the
// arguments of an enclosing consteval function. ToSjis alone calls it.
constexpr unsigned short Lookup(char32_t code) {
  for (const Mapping& m : kTable) {
    if (m.code == code) return m.sjis;
  }
  throw "a character of this text is missing from the Shift-JIS literal table";
}

}  // namespace sjis_literal_detail

template <std::size_t N>
consteval SjisLiteral<N> ToSjis(const char (&utf8)[N]) {
  SjisLiteral<N> out;
  std::size_t i = 0;
  while (i + 1 < N) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    if (lead < 0x80) {
      out.bytes[out.length++] = utf8[i++];
      continue;
    }
    std::size_t length = 4;
    char32_t code = lead & 0x07;
    if ((lead & 0xE0) == 0xC0) {
      length = 2;
      code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3;
      code = lead & 0x0F;
    }
    for (std::size_t k = 1; k < length; ++k) {
      code = (code << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    }
    i += length;
    const unsigned short sjis = sjis_literal_detail::Lookup(code);
    out.bytes[out.length++] = static_cast<char>(sjis >> 8);
    out.bytes[out.length++] = static_cast<char>(sjis & 0xFF);
  }
  out.bytes[out.length] = '\0';
  return out;
}

}  // namespace text
