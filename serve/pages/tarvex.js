// The live page: the day's races and one race's pools, drawn from the JSON
// API and kept up to date by the server's events. Every text goes in as
// text, never as markup.
'use strict';

(() => {
  // A page of a long list of combinations.
  const PAGE_ROWS = 30;
  // The widest field the quinella and wide matrices are drawn for; more
  // horses than this are listed by axis horse alone.
  const MOST_MATRIX_HORSES = 18;
  const BRACKETS = 8;
  const YEN_PER_MAN = 10000;

  function el(tag, className, text) {
    const node = document.createElement(tag);
    if (className) node.className = className;
    if (text !== undefined && text !== null) node.textContent = String(text);
    return node;
  }

  function setLive(text) {
    const live = document.getElementById('live');
    if (live) live.textContent = text;
  }

  // An odds value as the viewer shows it.
  function oddsText(value, status) {
    if (status === 'no_votes') return '発売前';
    if (status === 'scratched') return '取消';
    if (value === null || value === undefined || !(value > 0)) return '—';
    return value.toFixed(1) + (status === 'at_least' ? '+' : '');
  }

  // Lower odds first; those with none last.
  function byPopularity(a, b) {
    const av = a.odds > 0 ? a.odds : Infinity;
    const bv = b.odds > 0 ? b.odds : Infinity;
    return av - bv || a.index - b.index;
  }

  function getJson(url) {
    return fetch(url, {cache: 'no-store'}).then((response) => {
      if (!response.ok) throw new Error(url + ': ' + response.status);
      return response.json();
    });
  }

  function follow(handlers) {
    const source = new EventSource('/api/events');
    source.addEventListener('open', () => setLive('ライブ'));
    source.addEventListener('error', () => setLive('再接続中…'));
    for (const [name, handler] of Object.entries(handlers)) {
      source.addEventListener(name, (event) => handler(JSON.parse(event.data)));
    }
  }

  // ---- The day's races ----

  function startIndex() {
    const list = document.getElementById('races');
    let shown = null;
    const draw = (day) => {
      // The list fetched and the stream's first state are the same day:
      // drawn once, not twice.
      if (day.version === shown) return;
      shown = day.version;
      // Redrawn whole when the list changes or the stream reconnects: the
      // focused race's link keeps the focus.
      const focused = document.activeElement && document.activeElement.closest('li.race');
      const focusedRace = focused && list.contains(focused) ? focused.dataset.race : null;
      list.replaceChildren();
      for (const race of day.races) {
        const item = el('li', 'race');
        item.dataset.race = race.race;
        const link = el('a');
        link.href = '/race/' + encodeURIComponent(race.race);
        link.append(el('span', 'title', race.title), el('span', 'reading', race.reading));
        item.append(link);
        list.append(item);
        if (race.race === focusedRace) link.focus();
      }
      document.getElementById('empty').hidden = day.races.length > 0;
    };
    follow({
      state: draw,
      race: (race) => {
        for (const item of list.children) {
          if (item.dataset.race !== race.race) continue;
          item.querySelector('.title').textContent = race.title;
          item.querySelector('.reading').textContent = race.reading;
          item.classList.add('updated');
        }
      },
    });
    getJson('/api/races').then(draw, () => setLive('読めません'));
  }

  // ---- One race ----

  // Each pool's rows from the race's JSON: a key naming the combination,
  // its place in the file's list (the money's row), its odds.
  function poolRows(race) {
    const pools = {};
    const z = race.z;
    if (z) {
      pools.win = z.horses.map((h, index) => ({key: String(h.horse), index, first: h.horse,
        odds: h.win}));
      pools.place = z.horses.map((h, index) => ({key: String(h.horse), index, first: h.horse,
        odds: h.place_min, high: h.place_max}));
      pools.bracket_quinella = z.bracket_quinella.map((p, index) => ({key: p.first + '-' + p.second,
        index, first: p.first, second: p.second, odds: p.odds}));
    }
    if (race.u) {
      pools.quinella = race.u.quinella.map((p, index) => ({key: p.first + '-' + p.second, index,
        first: p.first, second: p.second, odds: p.odds}));
    }
    if (race.wide) {
      pools.wide = race.wide.odds.map((p, index) => ({key: p.first + '-' + p.second, index,
        first: p.first, second: p.second, odds: p.odds_min, high: p.odds_max, status: p.status}));
    }
    for (const name of ['exacta', 'trio', 'trifecta', 'bracket_exacta']) {
      if (!race[name]) continue;
      pools[name] = race[name].odds.map((c, index) => ({
        key: [c.first, c.second, c.third].filter((n) => n).join('-'), index, first: c.first,
        second: c.second, third: c.third || 0, odds: c.odds, status: c.status}));
    }
    return pools;
  }

  function headerOf(race) {
    for (const part of ['z', 'u', 'wide', 'exacta', 'trio', 'trifecta', 'bracket_exacta']) {
      if (race[part] && race[part].header) return race[part].header;
    }
    return null;
  }

  // The headline as the viewer's: date, course, meeting, race, reading time.
  function headline(header) {
    return header.year + '年' + header.month + '月' + header.day + '日 ' + header.place + ' ' +
        header.meeting + '回 ' + header.day_of_meeting + '日 ' + header.race_number + 'レース [' +
        header.hour + '時' + String(header.minute).padStart(2, '0') + '分現在]';
  }

  function startRace() {
    const base = decodeURIComponent(location.pathname.slice('/race/'.length));
    const api = '/api/race/' + encodeURIComponent(base);
    const state = {
      race: null, rows: null, marks: {}, money: null, version: -1, history: false,
      winOrder: 'number', axis: 1, pages: {},
    };

    // Shorter and longer odds since the reading before, as --follow marks
    // them: a pool read again with other odds gets new marks, one read
    // again the same keeps its own.
    function remark(before, after) {
      for (const [pool, rows] of Object.entries(after)) {
        const old = before[pool];
        if (!old) continue;
        const oldByKey = new Map(old.map((r) => [r.key, r]));
        const marks = {};
        let changed = false;
        for (const row of rows) {
          const was = oldByKey.get(row.key);
          if (!was || (was.odds === row.odds && was.high === row.high)) continue;
          changed = true;
          if (was.odds > 0 && row.odds > 0) marks[row.key] = row.odds < was.odds ? 'shorter' : 'longer';
        }
        if (changed) state.marks[pool] = marks;
      }
    }

    function load() {
      return Promise.all([getJson(api), getJson(api + '/money').catch(() => null)])
          .then(([race, money]) => {
            const rows = poolRows(race);
            if (state.rows) remark(state.rows, rows);
            state.race = race;
            state.rows = rows;
            state.money = money;
            draw();
          }, () => setLive('このレースは読めません'));
    }

    function oddsCell(pool, row, tag) {
      const cell = el(tag || 'td', 'odds', oddsText(row.odds, row.status));
      // The top of a range on its own line in a matrix, so the wide's
      // matrix fits a desktop's width.
      if (row.high !== undefined && row.odds > 0) {
        cell.append(el('span', 'high', ' ～ ' + oddsText(row.high, row.status)));
      }
      const mark = (state.marks[pool] || {})[row.key];
      if (mark) cell.classList.add(mark);
      cell.dataset.key = pool + ':' + row.key;
      return cell;
    }

    // The money columns where the race has the pool's total and the money
    // library gives stakes: the estimated stake (in 10,000 yen) and the new
    // money since the reading before, big bets marked.
    function moneyOf(pool) {
      const money = state.money && state.money.pools && state.money.pools[pool];
      if (!money || !money.stakes.length) return null;
      return {
        stake: new Map(money.stakes.map(([row, yen]) => [row, yen])),
        flow: new Map(money.flow.map(([row, yen, big]) => [row, {yen, big}])),
      };
    }

    function moneyHeads(money, row) {
      if (!money) return;
      row.append(el('th', null, '票数(万円)'), el('th', null, '新規'));
    }

    function moneyCells(money, row, index) {
      if (!money) return;
      const stake = money.stake.get(index);
      const flow = money.flow.get(index);
      row.append(el('td', 'money', stake > 0 ? (stake / YEN_PER_MAN).toFixed(0) : ''));
      const cell = el('td', 'money', flow && flow.yen ? (flow.yen / YEN_PER_MAN).toFixed(0) : '');
      if (flow && flow.big) {
        cell.classList.add('big-bet');
        cell.append(el('span', 'big-bet-mark', ' 大口'));
      }
      row.append(cell);
    }

    function section(id, title) {
      const box = el('section', 'pool');
      box.id = id;
      box.append(el('h2', null, title));
      return box;
    }

    function button(text, key, pressed, onClick) {
      const b = el('button', null, text);
      b.type = 'button';
      b.dataset.focus = key;
      if (pressed !== null) b.setAttribute('aria-pressed', pressed ? 'true' : 'false');
      b.addEventListener('click', onClick);
      return b;
    }

    function table(heads) {
      const t = el('table');
      const head = el('tr');
      for (const h of heads) head.append(el('th', null, h));
      t.append(el('thead'));
      t.tHead.append(head);
      t.append(el('tbody'));
      return t;
    }

    function drawWinPlace(main) {
      const win = state.rows.win;
      if (!win) return;
      const box = section('win-place', '単勝・複勝');
      const bar = el('div', 'bar');
      bar.append(
          button('馬番順', 'order-number', state.winOrder === 'number', () => {
            state.winOrder = 'number';
            draw();
          }),
          button('人気順', 'order-popularity', state.winOrder === 'popularity', () => {
            state.winOrder = 'popularity';
            draw();
          }));
      box.append(bar);
      const money = moneyOf('win');
      const t = table(['馬番', '単勝', '複勝']);
      t.id = 'win-table';
      moneyHeads(money, t.tHead.rows[0]);
      const rows = win.slice();
      if (state.winOrder === 'popularity') rows.sort(byPopularity);
      const place = new Map(state.rows.place.map((r) => [r.key, r]));
      for (const row of rows) {
        const tr = el('tr');
        tr.dataset.horse = row.key;
        tr.append(el('th', 'number', row.first), oddsCell('win', row),
            oddsCell('place', place.get(row.key)));
        moneyCells(money, tr, row.index);
        t.tBodies[0].append(tr);
      }
      // Scrolls in its own box where the money columns make it wider than
      // the screen, so the page itself never does.
      const inner = el('div', 'matrix-box');
      inner.append(t);
      box.append(inner);
      main.append(box);
    }

    // A matrix of pairs: row the first number, column the second.
    function matrix(pool, size, ordered) {
      const byKey = new Map(state.rows[pool].map((r) => [r.key, r]));
      const t = el('table', 'matrix');
      const head = el('tr');
      head.append(el('th'));
      for (let c = 1; c <= size; c++) head.append(el('th', null, c));
      t.append(el('thead'));
      t.tHead.append(head);
      const body = el('tbody');
      for (let r = 1; r <= size; r++) {
        const tr = el('tr');
        tr.append(el('th', null, r));
        for (let c = 1; c <= size; c++) {
          const row = byKey.get(r + '-' + c);
          if (!row || (!ordered && c < r)) tr.append(el('td', 'empty'));
          else tr.append(oddsCell(pool, row));
        }
        body.append(tr);
      }
      t.append(body);
      return t;
    }

    function horseCount() {
      const header = headerOf(state.race);
      return header ? header.horse_count : 0;
    }

    function axisBar() {
      const bar = el('div', 'bar axis');
      bar.append(el('span', 'label', '軸馬'));
      for (let h = 1; h <= horseCount(); h++) {
        bar.append(button(String(h), 'axis-' + h, state.axis === h, () => {
          state.axis = h;
          draw();
        }));
      }
      return bar;
    }

    // The combinations of a pool with the axis horse in them, by
    // popularity, a page at a time.
    function axisList(pool, id, title) {
      const rows = (state.rows[pool] || []).filter(
          (r) => r.first === state.axis || r.second === state.axis || r.third === state.axis);
      rows.sort(byPopularity);
      const box = section(id, title + '（' + state.axis + '番を含む）');
      const pages = Math.max(1, Math.ceil(rows.length / PAGE_ROWS));
      const current = Math.min(state.pages[pool] || 0, pages - 1);
      const money = moneyOf(pool);
      const t = table(['組番', 'オッズ']);
      moneyHeads(money, t.tHead.rows[0]);
      for (const row of rows.slice(current * PAGE_ROWS, (current + 1) * PAGE_ROWS)) {
        const tr = el('tr');
        tr.append(el('th', 'number', row.key), oddsCell(pool, row));
        moneyCells(money, tr, row.index);
        t.tBodies[0].append(tr);
      }
      const inner = el('div', 'matrix-box');
      inner.append(t);
      box.append(inner);
      if (pages > 1) {
        const bar = el('div', 'bar pager');
        const go = (page) => () => {
          state.pages[pool] = page;
          draw();
        };
        const prev = button('前へ', pool + '-prev', null, go(current - 1));
        prev.disabled = current === 0;
        const next = button('次へ', pool + '-next', null, go(current + 1));
        next.disabled = current === pages - 1;
        bar.append(prev, el('span', 'page', (current + 1) + ' / ' + pages), next);
        box.append(bar);
      }
      return box;
    }

    function drawPairs(main, pool, id, title) {
      if (!state.rows[pool]) return;
      const box = section(id, title);
      if (horseCount() <= MOST_MATRIX_HORSES) {
        const wide = el('div', 'matrix-box wide-only');
        wide.append(matrix(pool, horseCount(), false));
        box.append(wide);
      }
      const list = axisList(pool, id + '-list', title);
      list.classList.add('narrow-only');
      box.append(list);
      main.append(box);
    }

    function drawChart(main) {
      if (!state.history) return;
      const box = section('chart', '単勝オッズの推移');
      const img = el('img', 'chart');
      img.alt = '単勝オッズの推移';
      img.src = api + '/chart.svg?bet=win&v=' + state.version;
      img.addEventListener('error', () => box.remove());
      box.append(img);
      main.append(box);
    }

    function draw() {
      const race = state.race;
      const header = headerOf(race);
      const focused = document.activeElement && document.activeElement.dataset.focus;
      document.getElementById('headline').textContent = header ? headline(header) : race.race;
      document.getElementById('race-name').textContent =
          header ? header.name.filter((n) => n).join('　') : '';
      document.title = (header ? header.name[0] || header.name[1] : race.race) + ' — Tarvex';
      const main = document.getElementById('pools');
      main.replaceChildren();
      drawWinPlace(main);
      if (state.rows.bracket_quinella) {
        const box = section('bracket-quinella', '枠連');
        const inner = el('div', 'matrix-box');
        inner.append(matrix('bracket_quinella', BRACKETS, false));
        box.append(inner);
        main.append(box);
      }
      if (horseCount() > 0) main.append(axisBar());
      drawPairs(main, 'quinella', 'quinella', '馬連');
      drawPairs(main, 'wide', 'wide', 'ワイド');
      if (state.rows.exacta) main.append(axisList('exacta', 'exacta', '馬単'));
      if (state.rows.trio) main.append(axisList('trio', 'trio', '3連複'));
      if (state.rows.trifecta) main.append(axisList('trifecta', 'trifecta', '3連単'));
      if (state.rows.bracket_exacta) {
        const box = section('bracket-exacta', '枠単');
        const inner = el('div', 'matrix-box');
        inner.append(matrix('bracket_exacta', BRACKETS, true));
        box.append(inner);
        main.append(box);
      }
      drawChart(main);
      if (focused) {
        let again = main.querySelector('[data-focus="' + CSS.escape(focused) + '"]');
        // A pager's button disabled at the first or last page hands focus to
        // the other one, so the keyboard's place is not lost to the page's top.
        if (again && again.disabled) again = again.parentNode.querySelector('button:enabled');
        if (again) again.focus();
      }
    }

    follow({
      state: (day) => {
        state.history = day.history;
        const ours = day.races.find((r) => r.race === base);
        if (ours && ours.version !== state.version) {
          state.version = ours.version;
          load();
        }
      },
      race: (race) => {
        if (race.race !== base || race.version === state.version) return;
        state.version = race.version;
        load();
      },
    });
  }

  if (document.body.dataset.page === 'index') startIndex();
  if (document.body.dataset.page === 'race') startRace();
})();
