-- The portal invitation mail writes the names other people typed (the holder's name as the school
-- entered it, the school's name and code) as one short line each among its own words (0323), and
-- its link carries the school code percent-encoded: the holder's name went out as typed, line
-- breaks and all.

create or replace function edge.send_portal_invitation(p_body jsonb, p_claims jsonb) returns edge.reply
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_school uuid;
  v_access public.portal_access;
  v_school_row public.schools;
  v_link text;
  v_school_name text;
  v_code text;
  v_holder text;
begin
  if auth.uid() is null then
    return row(401, jsonb_build_object('success', false, 'error', 'Please sign in.'))::edge.reply;
  end if;
  v_school := velmora_private.admin_school();
  if v_school is null then
    return row(403, jsonb_build_object('success', false,
      'error', 'Only a school administrator can invite portal accounts.'))::edge.reply;
  end if;
  if not velmora_private.school_writable(v_school) then
    return row(403, jsonb_build_object('success', false,
      'error', 'This school workspace is suspended. Changes are not allowed.'))::edge.reply;
  end if;
  v_access := velmora_private.invitable_portal_access(v_school, p_body);
  if v_access.id is null then
    return row(404, jsonb_build_object('success', false,
      'error', 'Portal access account was not found in your school.'))::edge.reply;
  end if;
  if v_access.status <> 'active'
     or not exists (select from public.portal_access_students l where l.portal_access_id = v_access.id) then
    return row(400, jsonb_build_object('success', false,
      'error', 'Activate the account and link a learner before inviting.'))::edge.reply;
  end if;

  -- The holder sets the password from the portal sign-in page ("Set or reset my password"), on
  -- the holder's own device; an account without a password is made here when there is none. An
  -- account never confirmed is adopted without what its sign-up set: anyone may have signed up
  -- with the address, so its password and sign-up links go, and the holder sets the only password.
  insert into auth.users (email) values (v_access.email) on conflict (email) do nothing;
  perform auth.drop_unproven(u.id) from auth.users u where u.email = v_access.email;
  select * into v_school_row from public.schools where id = v_school;
  v_link := velmora_private.portal_sign_in_address(auth.url_encode(v_school_row.school_code));
  v_school_name := velmora_private.mail_line(v_school_row.name, velmora_private.mail_name_length());
  v_code := velmora_private.mail_line(v_school_row.school_code, velmora_private.mail_name_length());
  v_holder := velmora_private.mail_line(v_access.full_name, velmora_private.mail_name_length());
  insert into velmora_private.email_outbox (kind, to_email, subject, body_text, action_link, meta)
  values ('portal_invitation', v_access.email,
          'Your ' || v_school_name || ' parent and learner portal account',
          'Hello ' || coalesce(nullif(v_holder, ''), 'there') || E',\n\n'
            || v_school_name || ' has given you access to its Velmora parent and learner portal. '
            || 'Open ' || v_link || ' in the browser of your phone or computer: the school code '
            || v_code || ' is filled in. Enter this email address and choose '
            || '"Set or reset my password"; the email that follows lets you choose your password. '
            || 'Then sign in on the same page with your email and password.',
          v_link, jsonb_build_object('portal_access_id', v_access.id, 'school_id', v_school));
  perform velmora_private.audit(v_school, auth.uid(), 'portal_access.invited', 'portal_access',
                                v_access.id::text, jsonb_build_object('channel', 'email'));
  return row(200, jsonb_build_object('success', true))::edge.reply;
end $$;

revoke all on function edge.send_portal_invitation(jsonb, jsonb) from public;
grant execute on function edge.send_portal_invitation(jsonb, jsonb) to anon, authenticated;
