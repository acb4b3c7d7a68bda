import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, expect, it } from 'vitest';
import type { CatalogApp } from '../catalog/types';
import { LONG_TEXT_LIMIT } from '../ui/long_text';
import { SHOW_WHOLE_TEXT } from '../ui/LongText';
import { BuildDetailsPanel } from './BuildDetailsPanel';
import type { PackageState } from './usePackageState';

afterEach(cleanup);

const app = { id: 'game', name: 'Game', packagedConfig: { enabled: true, executableRelativePath: 'bin/game', channels: {} } } as unknown as CatalogApp;
const panel = (releaseNotes: string) => {
  const pkg = {
    currentChannel: { version: '1.0.1', buildNumber: 11, downloadUrl: 'https://dl.test/g.zip', sizeBytes: 1024, releaseNotes, updatedAt: '' },
    installDir: '/games/game',
    isInstalled: false,
    isUpToDate: false,
    selectedChannelName: 'release',
    channelNames: ['release'],
  } as unknown as PackageState;
  return render(<BuildDetailsPanel app={app} pkg={pkg} personaMode="player" />);
};

it('draws long release notes in part, and whole in the same place on request', () => {
  const notes = 'Fixed a crash\n'.repeat(2_000);
  panel(notes);
  const shown = screen.getByText((_, element) => element?.tagName === 'P' && (element.textContent ?? '').startsWith('Fixed a crash'));
  expect(shown.className).toContain('whitespace-pre-wrap');
  expect(shown.firstElementChild?.textContent ?? shown.textContent).toContain(notes.slice(0, LONG_TEXT_LIMIT));
  expect(shown.textContent?.length).toBeLessThan(notes.length);
  fireEvent.click(screen.getByRole('button', { name: SHOW_WHOLE_TEXT }));
  expect(shown.textContent).toBe(notes);
});
