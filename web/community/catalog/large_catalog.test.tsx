// A large catalogue in the windowed grid: a few rows of cards in the page, the tour anchors in
// place, the search's results and empty state, keystrokes that leave the results as they were
// drawing no card, and a new order shown in the cards already drawn.
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { CatalogApp } from '../../frame/catalog/types';
import { scrollElementTo, viewportWrapper } from '../../frame/testing/viewport';

const counted = vi.hoisted(() => ({ cards: 0 }));
// Every card works out its reward once per render.
vi.mock('./catalog_rules', async (original) => {
  const real = await original<typeof import('./catalog_rules')>();
  return {
    ...real,
    cardReward: (...args: Parameters<typeof real.cardReward>) => {
      counted.cards += 1;
      return real.cardReward(...args);
    },
  };
});

const { BrowseCatalog } = await import('./BrowseCatalog');
const { visibleTitles } = await import('./catalog_rules');
const { buildTasteWeights } = await import('./proof_of_play');

const NEEDLES = [10, 1_500, 2_999];
const catalogue: CatalogApp[] = Array.from({ length: 3_000 }, (_, index) => ({
  id: `t${index}`,
  name: `Title ${String(index).padStart(4, '0')}`,
  tagline: NEEDLES.includes(index) ? 'Find the needle' : 'A game',
  description: '',
  iconUrl: '',
  bannerUrl: '',
  defaultAccess: 'public',
  userAccessLevel: 'playtester',
  tags: [index % 2 === 0 ? 'Racing' : 'Puzzle'],
}));

async function settle() {
  for (let i = 0; i < 6; i += 1) await act(async () => undefined);
}

function renderCatalog(apps = catalogue) {
  render(<BrowseCatalog apps={apps} currentUser={null} onSelectApp={vi.fn()} onToggleFollow={vi.fn()} onOpenGreenlight={vi.fn()} onOpenAdmin={vi.fn()} />, {
    wrapper: viewportWrapper({ width: 1280, height: 800 }),
  });
}

const cards = () => screen.queryAllByTestId('catalog-card').map((card) => card.getAttribute('data-app-id'));
const searchBox = () => screen.getByLabelText('Search the catalog') as HTMLInputElement;
const type = async (text: string) => {
  fireEvent.change(searchBox(), { target: { value: text } });
  await settle();
};

beforeEach(() => {
  counted.cards = 0;
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

describe('a large catalogue', () => {
  it('draws a few rows of cards, with the tour anchors in place, and the rows further down once scrolled to', async () => {
    renderCatalog();
    await settle();
    expect(cards().length).toBeGreaterThan(0);
    expect(cards().length).toBeLessThan(20);
    expect(screen.getByText('All Titles (3000)')).toBeTruthy();
    expect(document.querySelector('[data-tour-id="browse-ai-discovery"]')).not.toBeNull();
    expect(document.querySelector('[data-tour-id="browse-next-fest-controls"]')).not.toBeNull();

    const first = cards()[0];
    scrollElementTo(document.documentElement, 336 * 1_500);
    await settle();
    expect(cards()).not.toContain(first);
    expect(cards().length).toBeLessThan(20);
  });

  it('shows what the search finds and the empty state when it finds nothing; keystrokes that keep the results draw no card', async () => {
    renderCatalog();
    await settle();
    counted.cards = 0;
    for (const text of ['T', 'Ti', 'Tit']) await type(text);
    expect(counted.cards).toBe(0);
    expect(cards().length).toBeGreaterThan(0);

    await type('needle');
    expect(cards().sort()).toEqual(NEEDLES.map((index) => `t${index}`).sort());
    await type('needles');
    expect(cards()).toEqual([]);
    expect(screen.getByText('No games matched "needles". Try searching for another term or clear the filter.')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Clear Search' }));
    await settle();
    expect(cards().length).toBeGreaterThan(0);
  });

  it('draws its first screen before the whole order is made and then the whole order: the sorted first cards, and further down the sorted ones there', async () => {
    const varied = catalogue.map((app, index) => ({
      ...app,
      name: `Title ${(index * 7919) % 3_000}`,
      proofOfPlay: { verifiedSessions: index % 7, wouldPlayPercent: 40 + (index % 50), pulseScore: 30 },
    }));
    const view = { searchText: '', genre: 'all', section: 'all', sortOrder: 'next_fest', aiMode: false, aiMatches: null, picks: null } as const;
    const expected = visibleTitles(varied, view, buildTasteWeights(varied)).map((app) => app.id);
    const inOrder = (shown: (string | null)[]) => {
      const from = expected.indexOf(shown[0] ?? '');
      expect(shown.length).toBeGreaterThan(0);
      expect(shown).toEqual(expected.slice(from, from + shown.length));
      return from;
    };
    renderCatalog(varied);
    expect(inOrder(cards())).toBe(0);
    await act(async () => {
      await new Promise((resolve) => setTimeout(resolve, 80));
    });
    await settle();
    expect(inOrder(cards())).toBe(0);
    scrollElementTo(document.documentElement, 336 * 400);
    await settle();
    expect(inOrder(cards())).toBeGreaterThan(300);
  });

  it('shows a new order in the cards already drawn, each with its own title and picture', async () => {
    const followed = ['t1500', 't2990', 't2995', 't2999'];
    const pictured = catalogue.map((app) => ({ ...app, bannerUrl: `/banners/${app.id}.png`, isFollowed: followed.includes(app.id) }));
    renderCatalog(pictured);
    await settle();
    const drawn = () => screen.getAllByTestId('catalog-card');
    const before = drawn();
    const picturesBefore = before.map((card) => card.querySelector('img'));
    const idsBefore = cards();
    expect(idsBefore).not.toContain('t2999');

    fireEvent.change(screen.getByRole('combobox'), { target: { value: 'followed' } });
    await settle();
    expect(cards().slice(0, followed.length).sort()).toEqual(followed);
    expect(drawn()).toHaveLength(before.length);
    drawn().forEach((card, place) => {
      expect(card).toBe(before[place]);
      const id = card.getAttribute('data-app-id');
      expect(card.textContent).toContain(pictured.find((app) => app.id === id)!.name);
      const picture = card.querySelector('img')!;
      expect(picture.getAttribute('src')).toBe(`/banners/${id}.png`);
      // Never the previous title's picture element, which would show its image until the new one loads.
      if (id !== idsBefore[place]) expect(picture).not.toBe(picturesBefore[place]);
    });
  });

  it('shows in each sort order, made ready while the page was idle, what sorting at the change shows, searched or not', async () => {
    const idle: (() => void)[] = [];
    vi.stubGlobal('requestIdleCallback', (callback: () => void) => idle.push(callback));
    vi.stubGlobal('cancelIdleCallback', () => undefined);
    const varied = catalogue.map((app, index) => ({
      ...app,
      matchmakingBounty: (index * 37) % 101,
      isFollowed: index % 7 === 0,
      proofOfPlay: { verifiedSessions: index % 9, wouldPlayPercent: (index * 13) % 100, pulseScore: index % 50, targetTesterQuota: 8 },
    }));
    renderCatalog(varied);
    await settle();
    // Every idle turn the page would have had.
    while (idle.length > 0) idle.shift()!();
    await settle();
    const weights = buildTasteWeights(varied);
    // Sorted afresh, from another list of the same titles (the view's kept orders are its own).
    const shown = (sortOrder: string, searchText: string) =>
      visibleTitles([...varied], { searchText, genre: 'all', section: 'all', sortOrder: sortOrder as never, aiMode: false, aiMatches: null, picks: null }, weights).map((app) => app.id);
    for (const order of ['name', 'proof_of_play', 'needs_testers', 'bounty', 'followed', 'next_fest']) {
      fireEvent.change(screen.getByRole('combobox'), { target: { value: order } });
      await settle();
      const drawn = cards();
      expect(drawn.length).toBeGreaterThan(0);
      expect(drawn).toEqual(shown(order, '').slice(0, drawn.length));
      await type('needle');
      expect(cards()).toEqual(shown(order, 'needle'));
      await type('');
    }
    vi.unstubAllGlobals();
  });
});
