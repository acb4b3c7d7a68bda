import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { aiService } from '../../frame/ai/ai_service';
import type { CatalogApp } from '../../frame/catalog/types';
import { viewportWrapper } from '../../frame/testing/viewport';
import { BrowseCatalog, type BrowseCatalogProps } from './BrowseCatalog';

const build = { enabled: true, executableRelativePath: 'g', channels: { main: { version: '1', buildNumber: 1, downloadUrl: '', sizeBytes: 0, releaseNotes: '', updatedAt: '' } } };
const title = (id: string, fields: Partial<CatalogApp> = {}): CatalogApp => ({
  id,
  name: `Title ${id}`,
  tagline: '',
  description: '',
  iconUrl: '',
  bannerUrl: '',
  defaultAccess: 'public',
  userAccessLevel: 'playtester',
  tags: [],
  ...fields,
});
// Estimated Next Fest scores: a 58 (no build), b 57 (a build, banner), c 38 (a server record
// that no longer needs testers), so the scout queue is a, b.
const APPS = [
  title('a', { tags: ['Racing'], tagline: 'Rope racing' }),
  title('b', { tags: ['Puzzle'], packagedConfig: build, bannerUrl: '/images/b.jpg' }),
  title('c', { tags: ['Racing'], proofOfPlay: { verifiedSessions: 10, wouldPlayPercent: 85, pulseScore: 70, tier: 'verified_hit' } }),
];

async function settle() {
  for (let i = 0; i < 6; i += 1) await act(async () => undefined);
}

function renderCatalog(extra: Partial<BrowseCatalogProps> = {}) {
  const props: BrowseCatalogProps = { apps: APPS, currentUser: null, onSelectApp: vi.fn(), onToggleFollow: vi.fn(), onOpenGreenlight: vi.fn(), onOpenAdmin: vi.fn(), onOpenAiAssistant: vi.fn(), ...extra };
  return { props, view: render(<BrowseCatalog {...props} />, { wrapper: viewportWrapper() }) };
}

const cards = () => screen.queryAllByTestId('catalog-card').map((card) => card.getAttribute('data-app-id'));
const bannerTitle = () => screen.queryByTestId('ai-banner-title')?.textContent ?? null;
const searchBox = () => screen.getByLabelText('Search the catalog') as HTMLInputElement;
const sortBox = () => screen.getByRole('combobox') as HTMLSelectElement;
const press = async (name: string | RegExp) => {
  fireEvent.click(screen.getByRole('button', { name }));
  await settle();
};
async function searchWithAi(text: string) {
  fireEvent.change(searchBox(), { target: { value: text } });
  fireEvent.submit(screen.getByRole('search'));
  await settle();
}

let search: ReturnType<typeof vi.spyOn>;
beforeEach(() => {
  search = vi.spyOn(aiService, 'semanticSearch').mockResolvedValue({ matches: [] });
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

describe('searching with the assistant', () => {
  it('ranks by the AI matches, hides scores below 45 and leaves AI mode on typing', async () => {
    search.mockResolvedValue({ matches: [{ appId: 'c', matchScore: 90, reason: 'Racing with friends' }, { appId: 'a', matchScore: 45, reason: 'Ropes' }, { appId: 'b', matchScore: 44, reason: 'Puzzles' }] });
    renderCatalog();
    await searchWithAi('  co-op racing ');
    expect(search).toHaveBeenCalledWith({ apps: APPS, query: 'co-op racing' });
    expect(cards()).toEqual(['c', 'a']);
    expect(bannerTitle()).toBe('AI Semantic Matches for "  co-op racing "');
    expect(screen.getByText('2 Results')).toBeTruthy();
    expect(sortBox().value).toBe('ai_match');
    expect(within(screen.getAllByTestId('ai-match')[0]).getByText('"Racing with friends"')).toBeTruthy();

    fireEvent.change(searchBox(), { target: { value: 'co-op racin' } });
    expect(bannerTitle()).toBeNull();
    expect(screen.queryAllByTestId('ai-match')).toEqual([]);
  });

  it('falls back to the plain text filter when the search is rejected', async () => {
    search.mockRejectedValue(new Error('offline'));
    renderCatalog();
    await searchWithAi('rope');
    expect(console.warn).toHaveBeenCalledWith('Semantic search failed, falling back:', expect.any(Error));
    expect(bannerTitle()).toBeNull();
    expect(cards()).toEqual(['a']);
    expect(sortBox().value).toBe('next_fest');
  });

  it('does not search a blank text', async () => {
    renderCatalog();
    await searchWithAi('   ');
    expect(search).not.toHaveBeenCalled();
    expect(cards()).toEqual(['a', 'b', 'c']);
    expect(screen.queryByTestId('featured-title')).toBeNull();
  });

  it('clears the text from the empty state but keeps AI mode until the AI filter is cleared', async () => {
    search.mockResolvedValue({ matches: [{ appId: 'a', matchScore: 10, reason: 'r' }] });
    renderCatalog();
    await searchWithAi('space opera');
    expect(screen.getByText('No games matched "space opera". Try searching for another term or clear the filter.')).toBeTruthy();
    await press('Clear Search');
    expect(searchBox().value).toBe('');
    expect(bannerTitle()).toBe('AI Semantic Matches for ""');
    expect(cards()).toEqual([]);
    await press('Clear AI Filter');
    expect(bannerTitle()).toBeNull();
    expect(cards()).toEqual(['a', 'b', 'c']);
    expect(sortBox().value).toBe('next_fest');
  });
});

describe('picks, the scout shortcut and the featured title', () => {
  it('shows the dialog’s picks in its order under its label, with the featured title still drawn', async () => {
    vi.spyOn(aiService, 'recommendGames').mockResolvedValue({
      topPickAppId: 'c',
      summaryRationale: 'Two picks.',
      recommendations: ['c', 'a'].map((appId) => ({ appId, appName: appId, matchScore: 80, headlineReason: 'r', keyHighlights: [], suggestedPlayStyle: 's' })),
      suggestedFollowUpQuestions: [],
    });
    renderCatalog();
    fireEvent.change(sortBox(), { target: { value: 'name' } });
    await press('What Should I Play?');
    await press('Filter Catalog by these Picks');
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(bannerTitle()).toBe('AI Picks: Quick 15-Min Burst');
    expect(cards()).toEqual(['c', 'a']);
    expect(screen.getByTestId('featured-title').getAttribute('data-app-id')).toBe('b');
  });

  it('walks the scout queue and wraps', async () => {
    const { props } = renderCatalog();
    for (let i = 0; i < 3; i += 1) await press('Scout Fresh Build');
    expect((props.onSelectApp as ReturnType<typeof vi.fn>).mock.calls).toEqual([['a'], ['b'], ['a']]);
  });

  it('follows from a card’s star without opening the title, and opens it from anywhere else', async () => {
    const { props } = renderCatalog();
    const card = screen.getAllByTestId('catalog-card')[0];
    fireEvent.click(within(card).getByRole('button', { name: 'Follow' }));
    expect(props.onToggleFollow).toHaveBeenCalledWith('a');
    expect(props.onSelectApp).not.toHaveBeenCalled();
    fireEvent.click(within(card).getByText('Title a'));
    expect(props.onSelectApp).toHaveBeenCalledWith('a');
  });
});

describe('empty states', () => {
  it('shows an empty catalogue with zero counts and no shortcut, featured title or genres', () => {
    renderCatalog({ apps: [] });
    expect(screen.getByText('0 Available')).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'Scout Fresh Build' })).toBeNull();
    expect(screen.queryByTestId('featured-title')).toBeNull();
    expect(screen.queryByRole('button', { name: 'All Genres' })).toBeNull();
    expect(screen.getByRole('button', { name: 'All Titles (0)' })).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Needs Testers (0)' })).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Followed (0)' })).toBeTruthy();
    expect(screen.getByText('No games available matching the selected criteria.')).toBeTruthy();
  });

  it('offers the way back from an empty followed section and from a genre', async () => {
    renderCatalog();
    await press('Racing');
    await press('Followed (0)');
    expect(screen.getByText('You have not followed any games yet. Star titles in the catalog to follow them.')).toBeTruthy();
    await press('Reset Genre Filter');
    expect(screen.getByRole('button', { name: 'Racing' }).getAttribute('aria-pressed')).toBe('false');
    await press('Show All Titles');
    expect(cards()).toEqual(['a', 'b', 'c']);
  });

  it('returns to all genres when the chosen genre is chosen again', async () => {
    renderCatalog();
    await press('Racing');
    expect(cards()).toEqual(['a', 'c']);
    await press('Racing');
    expect(cards()).toEqual(['a', 'b', 'c']);
  });
});
