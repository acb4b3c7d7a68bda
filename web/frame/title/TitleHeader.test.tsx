import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { CatalogApp } from '../catalog/types';
import { TitleHeader, type PrimaryAction } from './TitleHeader';

const app = { id: 'vantrel', name: 'Vantrel', tagline: 'Ball.', tags: [], iconUrl: '', bannerUrl: '', matchmakingBounty: 0, developmentConfig: { enabled: true, engine: 'godot', engineVersion: '4.6.2' } } as unknown as CatalogApp;
const action = (fields: Partial<PrimaryAction>): PrimaryAction => ({
  isInstalled: false,
  isUpToDate: false,
  isDownloading: false,
  downloadProgress: null,
  onLaunch: vi.fn(),
  onInstallOrUpdate: vi.fn(),
  hasPackaged: true,
  sizeBytes: 1536,
  version: '0.0.62',
  installedVersion: '0.0.60',
  ...fields,
});
const progress = (percentage: number) => ({ appId: 'vantrel', percentage, bytesDownloaded: 0, totalBytes: 0, stage: 'downloading', error: null });
const texts = () => screen.queryAllByRole('button').map((b) => b.textContent?.trim()).filter((t) => t && /PLAY|Play|Install|Update|RUNNING|Running/.test(t));

afterEach(cleanup);

describe('the primary action', () => {
  it.each([
    ['banner, not installed', 'packaged', action({}), ['Install (1.5 KB)'], null],
    ['banner, no size', 'packaged', action({ sizeBytes: 0 }), ['Install'], null],
    ['banner, up to date', 'packaged', action({ isInstalled: true, isUpToDate: true }), ['PLAY GAME'], null],
    ['banner, update ready', 'packaged', action({ isInstalled: true }), ['Play v0.0.60', 'Update v0.0.62'], null],
    ['banner, downloading', 'packaged', action({ isDownloading: true, downloadProgress: progress(41.6) }), [], 'Downloading 42%'],
    ['banner, before the first progress', 'packaged', action({ isDownloading: true }), [], 'Downloading ...'],
    ['banner, no build', 'packaged', action({ hasPackaged: false }), [], null],
    ['compact, update ready', 'chat', action({ isInstalled: true }), ['Update'], null],
    ['compact, up to date', 'chat', action({ isInstalled: true, isUpToDate: true }), ['Play'], null],
    ['compact, downloading', 'chat', action({ isDownloading: true, downloadProgress: progress(7) }), [], '7%'],
    ['banner, running', 'packaged', action({ isInstalled: true, isUpToDate: true, isRunning: true, runningNotice: 'Vantrel is already running.' }), ['RUNNING'], null],
    ['banner, an install to repair', 'packaged', action({ installNotice: 'The installed files are incomplete (stopped). Install again to repair them.' }), ['Install (1.5 KB)'], 'The installed files are incomplete (stopped). Install again to repair them.'],
    ['compact, running', 'chat', action({ isInstalled: true, isUpToDate: true, isRunning: true, runningNotice: 'Vantrel is already running.' }), ['Running'], null],
  ] as const)('%s', (_name, tab, primary, buttons, status) => {
    render(<TitleHeader app={app} activeTab={tab} onTabChange={() => undefined} primaryAction={primary} />);
    expect(texts()).toEqual(buttons);
    expect(screen.queryByRole('status')?.textContent?.trim() ?? null).toBe(status);
  });

  // PLAY's own click starts the game: the button reads RUNNING and nothing says "already running"
  // until a second start is refused, on the banner and in the compact bar alike.
  it.each([
    ['banner', 'packaged', /PLAY GAME/, 'RUNNING'],
    ['compact bar', 'chat', /^ ?Play$/, 'Running'],
  ] as const)('the running texts of the %s', (_form, tab, play, running) => {
    const notice = 'Vantrel is already running. Close the game to start it again.';
    const onLaunch = vi.fn();
    const view = render(<TitleHeader app={app} activeTab={tab} onTabChange={() => undefined} primaryAction={action({ isInstalled: true, isUpToDate: true, onLaunch })} />);
    fireEvent.click(screen.getByRole('button', { name: play }));
    expect(onLaunch).toHaveBeenCalledTimes(1);
    // The game started: the shell now hands the running state, with the notice it would say.
    view.rerender(<TitleHeader app={app} activeTab={tab} onTabChange={() => undefined} primaryAction={action({ isInstalled: true, isUpToDate: true, onLaunch, isRunning: true, runningNotice: notice })} />);
    const button = screen.getByRole('button', { name: new RegExp(running) });
    expect(button.textContent?.trim()).toBe(running);
    expect(screen.getByTestId('game-running').textContent).not.toContain('already running');
    expect(button.getAttribute('title')).toBeNull();
    expect(screen.queryByRole('status')).toBeNull();

    // A click while it runs is the second start: refused, and now the header says why.
    fireEvent.click(button);
    expect(onLaunch).toHaveBeenCalledTimes(2);
    expect(screen.getByRole('status').textContent).toBe(notice);
    expect(button.getAttribute('title')).toBe(notice);

    // The game's exit takes the notice with it; the next run starts without one.
    view.rerender(<TitleHeader app={app} activeTab={tab} onTabChange={() => undefined} primaryAction={action({ isInstalled: true, isUpToDate: true, onLaunch })} />);
    view.rerender(<TitleHeader app={app} activeTab={tab} onTabChange={() => undefined} primaryAction={action({ isInstalled: true, isUpToDate: true, onLaunch, isRunning: true, runningNotice: notice })} />);
    expect(screen.queryByRole('status')).toBeNull();
  });

  it('shows "In Development" without a build and nothing for the developer persona', () => {
    render(<TitleHeader app={app} activeTab="packaged" onTabChange={() => undefined} primaryAction={action({ hasPackaged: false })} />);
    expect(screen.getByText('In Development')).toBeTruthy();
    cleanup();
    render(<TitleHeader app={app} activeTab="packaged" personaMode="developer" userAccessLevel="developer" onTabChange={() => undefined} primaryAction={action({ isInstalled: true, isUpToDate: true })} />);
    expect(texts()).toEqual([]);
    expect(screen.getByText('GODOT')).toBeTruthy();
  });

  it('the play button launches and a banner minimised by hand stays compact', () => {
    const primary = action({ isInstalled: true, isUpToDate: true });
    render(<TitleHeader app={app} activeTab="packaged" onTabChange={() => undefined} primaryAction={primary} />);
    fireEvent.click(screen.getByRole('button', { name: /PLAY GAME/ }));
    expect(primary.onLaunch).toHaveBeenCalledTimes(1);
    fireEvent.click(screen.getByTitle('Minimize banner to compact bar'));
    expect(screen.getByTestId('title-header-compact')).toBeTruthy();
  });
});
