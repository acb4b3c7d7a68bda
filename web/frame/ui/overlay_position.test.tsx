import { cleanup, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { Backdrop } from './Backdrop';
import { DIALOG_LOADING } from './loading_states';
import { OverlayPlacement } from './overlay_position';

afterEach(cleanup);

const layerOf = (label: string) => screen.getByRole('dialog', { name: label }).parentElement!;

describe('where a dialog is laid', () => {
  it('against the window where nothing says otherwise', () => {
    render(<Backdrop label="Anywhere">text</Backdrop>);
    expect(layerOf('Anywhere').className).toMatch(/^fixed inset-0 /);
  });

  it("in the shell's box for the shell's dialogs, and against the window again for a dialog inside one", () => {
    render(
      <OverlayPlacement inShellBox>
        <Backdrop label="Shell dialog">
          <Backdrop label="Inner dialog">text</Backdrop>
        </Backdrop>
        {DIALOG_LOADING}
      </OverlayPlacement>,
    );
    expect(layerOf('Shell dialog').className).toMatch(/^absolute inset-0 /);
    expect(layerOf('Inner dialog').className).toMatch(/^fixed inset-0 /);
    expect(screen.getByTestId('dialog-loading').className).toMatch(/^absolute inset-0 /);
  });
});
