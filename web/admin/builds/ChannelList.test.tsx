import { cleanup, render, screen } from '@testing-library/react';
import { afterEach, expect, it } from 'vitest';
import type { ReleaseChannel } from '../../frame/catalog/types';
import { LONG_TEXT_LIMIT } from '../../frame/ui/long_text';
import { ChannelList } from './ChannelList';

afterEach(cleanup);

it('draws a long release note of a channel as its first part only, in its one-line preview', () => {
  const releaseNotes = 'n'.repeat(3 * LONG_TEXT_LIMIT);
  const channel = { version: '1.0.0', buildNumber: 1, downloadUrl: 'https://dl.test/g.zip', sizeBytes: 10, releaseNotes, updatedAt: '' } as ReleaseChannel;
  render(<ChannelList channels={{ release: channel }} deletingChannel={null} onUpload={() => undefined} onDelete={() => undefined} />);
  const preview = screen.getByText((text) => text.startsWith('“n'));
  expect(preview.textContent).toBe(`“${releaseNotes.slice(0, LONG_TEXT_LIMIT)}”`);
});
