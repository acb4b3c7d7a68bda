import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { aiService, type GameRecommendationSet } from '../../frame/ai/ai_service';
import type { CatalogApp } from '../../frame/catalog/types';
import { CatalogRecommendModal, type CatalogRecommendModalProps } from './CatalogRecommendModal';

const app = (id: string, fields: Partial<CatalogApp> = {}) => ({ id, name: `Title ${id}`, tagline: `${id} tagline`, bannerUrl: '', iconUrl: '', tags: [], ...fields }) as CatalogApp;
const APPS = [app('a', { tags: ['Racing'] }), app('b', { matchmakingBounty: 40, developmentConfig: { enabled: true, engine: 'godot', engineVersion: '4' } }), app('c'), app('d', { tags: ['Puzzle'] })];
const rec = (appId: string, matchScore: number) => ({ appId, appName: appId, matchScore, headlineReason: `Because ${appId}`, keyHighlights: [`${appId} one`, `${appId} two`], suggestedPlayStyle: `Play ${appId}` });
const ANSWER: GameRecommendationSet = {
  topPickAppId: 'b',
  summaryRationale: 'Four <i>good</i> picks.',
  recommendations: [rec('a', 80), rec('b', 95), rec('c', 70), rec('zz', 60)],
  suggestedFollowUpQuestions: ['Anything shorter?'],
};

async function settle() {
  for (let i = 0; i < 6; i += 1) await act(async () => undefined);
}

function renderDialog(extra: Partial<CatalogRecommendModalProps> = {}) {
  const props: CatalogRecommendModalProps = {
    isOpen: true,
    onClose: vi.fn(),
    apps: APPS,
    currentUser: null,
    onSelectApp: vi.fn(),
    onToggleFollow: vi.fn(),
    onApplyCatalogFilter: vi.fn(),
    onOpenAiAssistant: vi.fn(),
    ...extra,
  };
  return { props, view: render(<CatalogRecommendModal {...props} />) };
}

let recommend: ReturnType<typeof vi.spyOn>;
beforeEach(() => {
  recommend = vi.spyOn(aiService, 'recommendGames').mockResolvedValue(ANSWER);
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

const press = async (name: string | RegExp) => {
  fireEvent.click(screen.getByRole('button', { name }));
  await settle();
};

describe('CatalogRecommendModal', () => {
  it('opens with the quick-burst preset on its way and then shows the answer', async () => {
    renderDialog();
    expect(screen.getByText('Orvel AI is surveying the library & matchmaking bounties...')).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Quick 15-Min Burst' }).getAttribute('aria-pressed')).toBe('true');
    expect(screen.getByRole('button', { name: 'Co-Op Squad Play' }).hasAttribute('disabled')).toBe(true);
    expect(recommend).toHaveBeenCalledWith({ apps: APPS, query: undefined, vibe: 'quick_burst', currentUser: null });
    await settle();
    expect(screen.getByText('Four <i>good</i> picks.')).toBeTruthy();
  });

  it('shows the top pick in its card and the other picks below it', async () => {
    renderDialog();
    await settle();
    const top = screen.getByTestId('top-pick');
    expect(within(top).getByText('Title b')).toBeTruthy();
    expect(within(top).getByText('+40 Bounty')).toBeTruthy();
    expect(within(top).getByText('95% Compatibility')).toBeTruthy();
    expect(within(top).getByText('godot')).toBeTruthy();
    expect(within(top).getByText('b two')).toBeTruthy();
    expect(screen.getByText('Also Great for Your Session (3)')).toBeTruthy();
    // The pick that names no title is counted but not drawn.
    const further = screen.getAllByTestId('further-pick');
    expect(further.map((card) => within(card).getByText(/^Title /).textContent)).toEqual(['Title a', 'Title c']);
    expect(within(further[0]).getByText('Racing')).toBeTruthy();
    expect(within(further[1]).getByText('Game')).toBeTruthy();
  });

  it('sends the typed wish with a chosen preset, and an example question with the chosen preset', async () => {
    renderDialog();
    await settle();
    fireEvent.change(screen.getByLabelText('Describe what you want to play'), { target: { value: ' cozy puzzles ' } });
    await press('Co-Op Squad Play');
    expect(recommend).toHaveBeenLastCalledWith(expect.objectContaining({ query: 'cozy puzzles', vibe: 'coop_friends' }));
    await press('"Tactical squad game with voice chat"');
    expect(recommend).toHaveBeenLastCalledWith(expect.objectContaining({ query: 'Tactical squad game with voice chat', vibe: 'coop_friends' }));
    expect((screen.getByLabelText('Describe what you want to play') as HTMLInputElement).value).toBe('Tactical squad game with voice chat');
    await press('Anything shorter?');
    expect(recommend).toHaveBeenLastCalledWith(expect.objectContaining({ query: 'Anything shorter?' }));
  });

  it('hands the picks to the catalogue under the preset’s label, in the answer’s order', async () => {
    const { props } = renderDialog();
    await settle();
    await press('Co-Op Squad Play');
    await press('Filter Catalog by these Picks');
    expect(props.onApplyCatalogFilter).toHaveBeenCalledWith(['a', 'b', 'c', 'zz'], 'Co-Op Squad Play');
    expect(props.onClose).toHaveBeenCalled();
  });

  it('opens a title after closing, and follows the top pick from its star', async () => {
    const { props } = renderDialog();
    await settle();
    await press('Follow');
    expect(props.onToggleFollow).toHaveBeenCalledWith('b');
    await press('Play / View Details');
    expect(props.onClose).toHaveBeenCalledTimes(1);
    expect(props.onSelectApp).toHaveBeenCalledWith('b');
    expect((props.onClose as ReturnType<typeof vi.fn>).mock.invocationCallOrder[0]).toBeLessThan((props.onSelectApp as ReturnType<typeof vi.fn>).mock.invocationCallOrder[0]);
  });

  it.each([
    ['', 'Give me personalized game recommendations based on my library and current playtest bounties.'],
    ['co-op racing', "Help me find a game to play. I'm looking for: co-op racing"],
  ])('carries the wish %j over to the assistant', async (wish, prompt) => {
    const { props } = renderDialog();
    await settle();
    fireEvent.change(screen.getByLabelText('Describe what you want to play'), { target: { value: wish } });
    await press('Chat in Copilot Drawer');
    expect(props.onClose).toHaveBeenCalled();
    expect(props.onOpenAiAssistant).toHaveBeenCalledWith(prompt);
  });

  it('keeps the previous answer below the error of a rejected request', async () => {
    renderDialog();
    await settle();
    recommend.mockRejectedValueOnce(new Error('Provider quota exhausted')).mockRejectedValueOnce({});
    await press('Recommend');
    expect(screen.getByRole('alert').textContent).toBe('Provider quota exhausted');
    expect(screen.getByTestId('top-pick')).toBeTruthy();
    expect(console.error).toHaveBeenCalledWith('Failed to get recommendations:', expect.any(Error));
    await press('Recommend');
    expect(screen.getByRole('alert').textContent).toBe('Failed to generate recommendations. Please try again.');
  });

  it('asks nothing on opening with an empty catalogue, and hands over an empty pick list', async () => {
    recommend.mockResolvedValue({ topPickAppId: '', summaryRationale: 'No games are currently available in the catalog.', recommendations: [], suggestedFollowUpQuestions: [] });
    const { props } = renderDialog({ apps: [] });
    await settle();
    expect(recommend).not.toHaveBeenCalled();
    await press('Recommend');
    expect(screen.queryByTestId('top-pick')).toBeNull();
    await press('Filter Catalog by these Picks');
    expect(props.onApplyCatalogFilter).toHaveBeenCalledWith([], 'AI Picks');
  });
});

describe('keys', () => {
  it('Escape anywhere in the window closes the dialog', async () => {
    const { props } = renderDialog();
    await settle();
    fireEvent.keyDown(screen.getByRole('dialog'), { key: 'Tab' });
    expect(props.onClose).not.toHaveBeenCalled();
    fireEvent.keyDown(document.body, { key: 'Escape' });
    expect(props.onClose).toHaveBeenCalledTimes(1);
  });
});
