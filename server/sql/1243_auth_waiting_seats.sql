-- A seat that a link someone else held made waits for its owner's word. An account made or adopted
-- through a teacher invitation's link (which the inviting administrator holds too) kept its seat
-- after the owner's first proof, so any administrator could reserve an address with no account and
-- hold its owner in that school: another school's invitation, registering a school and the
-- operator's role all refused "already belongs to a school", and no procedure lets a member leave.
--
-- Now the owner's first proof leaves such a seat waiting. While it waits it grants nothing (the
-- helpers every row rule and procedure asks for the caller's school and role pass it over), it
-- holds the owner in no school, and the owner reads it in the pending invitations. The owner
-- accepts it, and it is kept as it was (a teacher who accepted a link of their own school keeps
-- their work), or declines it: the seat is let go, and the school keeps everything that named it,
-- on an inactive seat of the same name that no account signs in to. Accepting another school's
-- invitation, registering a school or being made an operator lets a waiting seat go the same way.

create table velmora_private.waiting_seats (
  user_id uuid primary key references public.school_users (id) on delete cascade,
  school_id uuid not null,
  waiting_since timestamptz not null default now()
);
revoke all on velmora_private.waiting_seats from public;

-- Whether the account's seat waits for its owner's word.
create function velmora_private.seat_waits(p_user uuid) returns boolean
language plpgsql stable security definer set search_path = pg_catalog
as $$
begin
  return exists (select from velmora_private.waiting_seats where user_id = p_user);
end $$;

-- The owner proved the address of an account made through a shared link: what its holder set goes
-- (0014), and a school seat the account holds waits for the owner's word.
create or replace function auth.owner_takes_shared_link_account(p_user_id uuid) returns boolean
language plpgsql security definer set search_path = pg_catalog
as $$
begin
  delete from auth.shared_link_accounts where user_id = p_user_id;
  if not found then
    return false;
  end if;
  update auth.users set encrypted_password = null, updated_at = now() where id = p_user_id;
  delete from auth.one_time_tokens where user_id = p_user_id and used_at is null;
  delete from auth.sessions where user_id = p_user_id;
  insert into velmora_private.waiting_seats (user_id, school_id)
    select id, school_id from public.school_users
     where id = p_user_id and school_id is not null and role <> 'platform_admin'
  on conflict (user_id) do nothing;
  return true;
end $$;

-- Lets the account's waiting seat go, keeping the school's data: a seat of the same school, role
-- and name, inactive, with an account of its own that has no password and an address nobody
-- reads, takes every row that named the account's seat. Nothing happens without a waiting seat.
create function velmora_private.let_waiting_seat_go(p_user uuid) returns void
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_seat public.school_users;
  v_keeper uuid;
  v_reference record;
begin
  select u.* into v_seat from public.school_users u
   where u.id = p_user and velmora_private.seat_waits(u.id) for update;
  if not found then
    return;
  end if;
  insert into auth.users (email) values ('former-seat-' || gen_random_uuid() || '@seat.invalid')
    returning id into v_keeper;
  insert into public.school_users (id, school_id, role, full_name, created_at)
    values (v_keeper, v_seat.school_id, v_seat.role, v_seat.full_name, v_seat.created_at);
  for v_reference in
    select c.conrelid::regclass as referencing, a.attname as referencing_column
      from pg_constraint c
      join pg_attribute a on a.attrelid = c.conrelid and a.attnum = c.conkey[1]
     where c.contype = 'f' and c.confrelid = 'public.school_users'::regclass
       and cardinality(c.conkey) = 1
       and c.conrelid <> 'velmora_private.waiting_seats'::regclass
     -- A period names a teacher assigned to its class and subject: the assignments move first.
     order by c.conrelid = 'public.teacher_assignments'::regclass desc,
              c.conrelid = 'public.timetable_entries'::regclass, c.conrelid::regclass::text
  loop
    execute format('update %s set %I = $1 where %I = $2', v_reference.referencing,
                   v_reference.referencing_column, v_reference.referencing_column)
      using v_keeper, p_user;
  end loop;
  update public.staff_profiles set status = 'inactive' where staff_user_id = v_keeper;
  delete from public.school_users where id = p_user;
  perform velmora_private.audit(v_seat.school_id, p_user, 'school_seat.let_go', 'school_users',
                                v_keeper::text, jsonb_build_object('full_name', v_seat.full_name));
end $$;

-- The caller's word on its waiting seat: accepted, the seat is kept as it was; declined, it is let
-- go. Answers the school's id, or refuses with a sentence when no seat waits.
create function public.velmora_answer_waiting_seat(p_accept boolean) returns jsonb
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_uid uuid := auth.uid();
  v_waiting velmora_private.waiting_seats;
begin
  if v_uid is null then
    raise exception 'Please sign in.' using errcode = '42501';
  end if;
  if p_accept is null then
    raise exception 'Choose whether to accept or decline the seat.';
  end if;
  select * into v_waiting from velmora_private.waiting_seats where user_id = v_uid for update;
  if not found then
    raise exception 'No school seat is waiting for your answer.';
  end if;
  if p_accept then
    delete from velmora_private.waiting_seats where user_id = v_uid;
    perform velmora_private.audit(v_waiting.school_id, v_uid, 'school_seat.accepted', 'school_users',
                                  v_uid::text, '{}'::jsonb);
  else
    perform velmora_private.let_waiting_seat_go(v_uid);
  end if;
  return jsonb_build_object('success', true, 'school_id', v_waiting.school_id, 'accepted', p_accept);
end $$;

-- The caller's school and role pass a waiting seat over.
create or replace function velmora_private.my_school() returns uuid
language plpgsql stable security definer set search_path = pg_catalog
as $$
begin
  return (select school_id from public.school_users
           where id = auth.uid() and not velmora_private.seat_waits(id));
end $$;

create or replace function velmora_private.my_role() returns text
language sql stable security definer set search_path = pg_catalog
as $$
  select role from public.school_users where id = auth.uid() and not velmora_private.seat_waits(id)
$$;

create or replace function velmora_private.staff_school() returns uuid
language plpgsql stable security definer set search_path = pg_catalog
as $$
begin
  return (select u.school_id from public.school_users u
          where u.id = auth.uid() and u.role in ('school_admin', 'teacher', 'class_teacher')
            and not velmora_private.seat_waits(u.id)
            and not exists (select from public.staff_profiles p
                            where p.staff_user_id = u.id and p.status = 'inactive'));
end $$;

create or replace function velmora_private.admin_school() returns uuid
language plpgsql stable security definer set search_path = pg_catalog
as $$
begin
  return (select u.school_id from public.school_users u
          where u.id = auth.uid() and u.role = 'school_admin'
            and not velmora_private.seat_waits(u.id)
            and not exists (select from public.staff_profiles p
                            where p.staff_user_id = u.id and p.status = 'inactive'));
end $$;

create or replace function velmora_private.admin_write_school() returns uuid
language plpgsql stable security definer set search_path = pg_catalog
as $$
begin
  return (select s.id from public.school_users u join public.schools s on s.id = u.school_id
          where u.id = auth.uid() and u.role = 'school_admin' and s.platform_status <> 'suspended'
            and not velmora_private.seat_waits(u.id)
            and not exists (select from public.staff_profiles p
                            where p.staff_user_id = u.id and p.status = 'inactive'));
end $$;

create or replace function velmora_private.notify_staff(p_school uuid, p_kind text, p_title text,
                                                        p_message text, p_entity_type text,
                                                        p_entity_id text)
returns void
language sql security definer set search_path = pg_catalog
as $$
  insert into public.notifications (school_id, user_id, title, message, kind, entity_type, entity_id)
  select p_school, u.id, p_title, p_message, p_kind, p_entity_type, p_entity_id
  from public.school_users u
  where u.school_id = p_school and u.role in ('school_admin', 'teacher', 'class_teacher')
    and not velmora_private.seat_waits(u.id)
    and not exists (select from public.staff_profiles p where p.staff_user_id = u.id and p.status = 'inactive')
$$;

-- The owner reads its own seat as a staff row only once it is accepted, so that the application
-- leads a waiting seat's owner to the pending invitations, where it waits.
drop policy school_users_read on public.school_users;
create policy school_users_read on public.school_users for select to authenticated
  using ((id = (select auth.uid()) and not (select velmora_private.seat_waits(auth.uid())))
         or (select velmora_private.is_operator())
         or (role <> 'platform_admin' and school_id = (select velmora_private.staff_school())));

-- Another school's invitation lets a waiting seat go as it is accepted.
create or replace function velmora_private.accept_invitation(p_invitation public.teacher_invitations, p_user uuid)
returns edge.reply
language plpgsql security definer set search_path = pg_catalog
as $$
begin
  if exists (select from auth.shared_link_accounts s
              where s.user_id = p_user and s.school_id <> p_invitation.school_id) then
    return velmora_private.invitation_reply('Confirm that this email address is yours first: choose "Forgot password?" on the sign-in page, open the link we email you and set your password, then accept again.');
  end if;
  if exists (select from public.school_users where id = p_user and not velmora_private.seat_waits(id)) then
    return velmora_private.invitation_reply('This account already belongs to a school.');
  end if;
  update public.teacher_invitations set accepted_at = now(), accepted_by = p_user
  where id = p_invitation.id and accepted_at is null;
  if not found then
    return velmora_private.invitation_reply('This invitation is no longer valid.');
  end if;
  perform velmora_private.let_waiting_seat_go(p_user);
  delete from velmora_private.teacher_invitation_tokens where invitation_id = p_invitation.id;
  insert into public.school_users (id, school_id, role, full_name)
  values (p_user, p_invitation.school_id, p_invitation.role, p_invitation.full_name);
  insert into public.staff_profiles (staff_user_id, school_id, status)
  values (p_user, p_invitation.school_id, 'active');
  perform velmora_private.audit(p_invitation.school_id, p_user, 'teacher_invitation.accepted',
                                'teacher_invitations', p_invitation.id::text,
                                jsonb_build_object('email', p_invitation.email, 'role', p_invitation.role));
  return row(200, jsonb_build_object('success', true))::edge.reply;
end $$;

create or replace function public.velmora_accept_my_teacher_invitation(p_invitation_id uuid) returns jsonb
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_uid uuid := auth.uid();
  v_caller auth.users;
  v_invitation public.teacher_invitations;
  v_reply edge.reply;
begin
  select * into v_caller from auth.users where id = v_uid;
  if v_uid is null or v_caller.id is null then
    raise exception 'Please sign in.' using errcode = '42501';
  end if;
  if v_caller.email_confirmed_at is null then
    raise exception 'Invitation: Verify your email, then sign in again to accept.';
  end if;
  select * into v_invitation from public.teacher_invitations where id = p_invitation_id for update;
  if not found then
    raise exception 'Invitation: This invitation is no longer valid.';
  end if;
  if v_invitation.email is distinct from lower(btrim(v_caller.email)) then
    raise exception 'Invitation: This invitation was sent to another email address.';
  end if;
  if exists (select from auth.shared_link_accounts s
              where s.user_id = v_uid and s.school_id <> v_invitation.school_id) then
    raise exception 'Invitation: Confirm that this email address is yours first: choose "Forgot password?" on the sign-in page, open the link we email you and set your password, then accept again.';
  end if;
  if v_invitation.accepted_at is not null then
    raise exception 'Invitation: This invitation has already been accepted.';
  end if;
  if v_invitation.expires_at <= now() then
    raise exception 'Invitation: This invitation has expired. Ask your school administrator to resend it.';
  end if;
  if not velmora_private.school_writable(v_invitation.school_id) then
    raise exception 'Invitation: This school is unavailable. Contact its administrator.';
  end if;
  if exists (select from public.school_users where id = v_uid and not velmora_private.seat_waits(id)) then
    raise exception 'Invitation: Your account already belongs to a school.';
  end if;

  v_reply := velmora_private.accept_invitation(v_invitation, v_uid);
  if (v_reply.body ->> 'success') is distinct from 'true' then
    raise exception 'Invitation: This invitation has already been accepted.';
  end if;
  return jsonb_build_object('success', true, 'school_id', v_invitation.school_id);
end $$;

-- The pending invitations of the caller's address, and first a seat waiting for its word
-- (state "waiting_seat", answered with velmora_answer_waiting_seat). A waiting seat keeps no
-- other invitation from being accepted.
create or replace function public.velmora_my_teacher_invitations() returns jsonb
language sql stable security definer set search_path = public, pg_temp
as $$
  with caller as (
    select u.id, lower(u.email) as email, u.email_confirmed_at is not null as confirmed,
           (select s.school_id from auth.shared_link_accounts s where s.user_id = u.id) as shared_link_school,
           exists (select from public.school_users s
                    where s.id = u.id and not velmora_private.seat_waits(s.id)) as has_staff_row
      from auth.users u where u.id = auth.uid()
  ), waiting as (
    select w.waiting_since as created_at, s.name as school_name, s.school_code, su.full_name, su.role
      from velmora_private.waiting_seats w
      join caller c on c.id = w.user_id
      join public.school_users su on su.id = w.user_id
      join public.schools s on s.id = w.school_id
  ), rows as (
    select i.id, i.created_at, s.name as school_name, s.school_code, i.full_name, i.role,
           case when not c.confirmed or c.shared_link_school <> i.school_id then 'verify_email'
                when i.expires_at <= now() then 'expired'
                when s.platform_status = 'suspended' then 'school_unavailable'
                else 'ready' end as state,
           c.has_staff_row
      from public.teacher_invitations i
      join public.schools s on s.id = i.school_id
      cross join caller c
     where i.accepted_at is null and i.email = c.email and i.expires_at > now() - interval '7 days'
  )
  select coalesce((select jsonb_agg(jsonb_build_object(
                     'id', null, 'school_name', school_name, 'school_code', school_code,
                     'full_name', full_name, 'role', role, 'state', 'waiting_seat',
                     'can_accept', true)) from waiting), '[]'::jsonb)
      || coalesce((select jsonb_agg(jsonb_build_object(
                     'id', id, 'school_name', school_name, 'school_code', school_code,
                     'full_name', full_name, 'role', role, 'state', state,
                     'can_accept', state = 'ready' and not has_staff_row)
                     order by created_at desc) from rows), '[]'::jsonb)
$$;

-- Registering a school lets a waiting seat go, as another school's invitation does.
create or replace function public.register_school(school_name text, school_code text, region text,
                                                  district text, school_email text, phone text,
                                                  admin_name text)
returns text
language plpgsql security definer set search_path = pg_catalog
as $$
begin
  if auth.uid() is not null and not auth.address_proven(auth.uid()) then
    raise exception 'Confirm that this email address is yours first: choose "Forgot password?" on the sign-in page, open the link we email you and set your password, then register the school.';
  end if;
  perform velmora_private.let_waiting_seat_go(auth.uid());
  return velmora_private.register_school_as_caller(school_name, school_code, region, district,
                                                   school_email, phone, admin_name);
end $$;

revoke all on function velmora_private.seat_waits(uuid), velmora_private.let_waiting_seat_go(uuid)
  from public;
grant execute on function velmora_private.seat_waits(uuid) to authenticated;
revoke all on function public.velmora_answer_waiting_seat(boolean) from public, anon;
grant execute on function public.velmora_answer_waiting_seat(boolean) to authenticated;
