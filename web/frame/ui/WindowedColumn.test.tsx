import { act, cleanup, render, screen, within } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { scrollElementTo, viewportWrapper } from '../testing/viewport';
import { WindowedColumn } from './WindowedColumn';

afterEach(cleanup);

const rows = (count: number) => Array.from({ length: count }, (_, i) => ({ id: `r${i}`, text: `Row ${i}` }));
const column = (count: number) => (
  <div data-testid="scroller" style={{ overflowY: 'auto' }}>
    <p>Above the column</p>
    <WindowedColumn items={rows(count)} keyOf={(row) => row.id} estimateSize={40} gap={4} label="Rows" renderRow={(row) => <span>{row.text}</span>} />
  </div>
);
const drawn = () => within(screen.getByRole('list', { name: 'Rows' })).queryAllByText(/^Row \d+$/).map((row) => row.textContent);

describe('a column of rows', () => {
  it('draws a short column whole, as a plain list', () => {
    render(column(60));
    expect(drawn()).toHaveLength(60);
    expect(screen.getAllByRole('listitem')[0].getAttribute('aria-posinset')).toBeNull();
  });

  it('draws a long one in the element that scrolls it, row by row as it is scrolled, each with its place', async () => {
    render(column(5_000), { wrapper: viewportWrapper({ width: 800, height: 400 }) });
    await act(async () => undefined);
    const first = drawn();
    expect(first[0]).toBe('Row 0');
    expect(first.length).toBeGreaterThan(5);
    expect(first.length).toBeLessThan(30);

    await act(async () => scrollElementTo(screen.getByTestId('scroller'), 4_000 * 40));
    const later = drawn();
    expect(later).toContain('Row 4000');
    expect(later).not.toContain('Row 0');
    expect(later.length).toBeLessThan(30);
    const row = screen.getByText('Row 4000').closest('li')!;
    expect([row.getAttribute('aria-posinset'), row.getAttribute('aria-setsize')]).toEqual(['4001', '5000']);
  });
});
