-- What a user recording the plug-in in Ardour does, run headless by ardour7-lua on the Dummy backend
-- with the emulated keyboard on the plug-in's ports: lanes of the plug-in's parameters in Touch and
-- in Write (beat time, what Ardour gives new lanes), the transport rolling while the plug-in's
-- programs are loaded as presets (the plug-in reports every value it sends the keyboard, so the
-- lanes record) and then channel 3's programs are picked through Ardour's own controls, the project
-- saved; then the project opened again and rolled. After each part the lanes of channels 1 to 3's
-- program halves must hold the program selects the keyboard got meanwhile, in its order; a lane in
-- Write ends on the last of them. (Once a touch ends, a lane in Touch plays what it held before, and
-- the keyboard gets that too.) Reopened, a program change of the track's own MIDI moves the keyboard,
-- and channel 3's lanes select their program again. Rolled again, the lanes play to the keyboard: it
-- gets every program picked, also where only a high half changes, and ends on their values.
--
-- What it cannot see: ardour7-lua has no automation watch (Ardour's GUI attaches it, and it is what
-- writes a lane while a control is held or a lane is in Write), so no lane here ever enters a write
-- pass: a lane holds one point per report, a lane in Touch a one-tick blip (the value between two
-- guard points of the old one), and a lane in Write only the reports. That is not what a user
-- records in the GUI, where a lane in Write is written all through the roll and a touch covers the
-- whole gesture. Loading an arrangement reports its mode, its multi and its channels' program
-- halves, not their pan, level or AUX, so channel 1's pan lane (in Write) stays empty here.
--
--   ardour7-lua ArdourSession.lua record|reopen <session folder> <keyboard transcript>
--
-- It prints what it finds and ends with the line "ardour-session <part>: passed" or
-- "ardour-session <part>: failed: <why>"; a crash ends it without that line.
io.stdout:setvbuf ("no")

local part, folder, transcript = arg[1], arg[2], arg[3]
local name = "ombrel"
local boundMs = 10000

-- Channel 1's AUX 1 level, level and program halves in Touch; channel 1's pan and channel 2's and
-- channel 3's program halves in Write. A half is the high (0..63) or low (0..127) part of a program
-- number. The global entries (the playing mode...) are not offered for automation, so Ardour has no
-- lane for them.
local lanes = {
	{ entry = 4,  state = "Touch" },
	{ entry = 10, state = "Touch" },
	{ entry = 14, state = "Touch", channel = 0, half = "high", maximum = 63 },
	{ entry = 15, state = "Touch", channel = 0, half = "low",  maximum = 127 },
	{ entry = 9,  state = "Write" },
	{ entry = 30, state = "Write", channel = 1, half = "high", maximum = 63 },
	{ entry = 31, state = "Write", channel = 1, half = "low",  maximum = 127 },
	{ entry = 46, state = "Write", channel = 2, half = "high", maximum = 63 },
	{ entry = 47, state = "Write", channel = 2, half = "low",  maximum = 127 },
}

-- Channel 3's programs picked after the presets, through Ardour's controls of its halves: after the
-- first only the high half changes, so played back its lane alone must select 133 and 261.
local picks = { 5, 133, 261, 5 }
local picksPlayed = { 133, 261 }

local failures = {}
local function fail (why)
	print ("FAIL: " .. why)
	failures[#failures + 1] = why
end

local function finish ()
	if #failures == 0 then
		print ("ardour-session " .. part .. ": passed")
	else
		print ("ardour-session " .. part .. ": failed: " .. failures[1])
	end
end

local function sleepMs (ms) ARDOUR.LuaAPI.usleep (ms * 1000) end

-- Polls a condition every 10 ms, at most boundMs.
local function waitFor (condition)
	for _ = 1, boundMs / 10 do
		if condition () then return true end
		sleepMs (10)
	end
	return condition ()
end

-- The program selects the keyboard got, in order, after the transcript's first `from` lines (up to
-- line `to`, if given), and how many lines it has: each a channel and the program's halves. Lines
-- are "<stamp ms> <hex bytes>"; a select is F0 <4 header bytes> 20 <channel> <high> <low> F7.
local function keyboardSelects (from, to)
	local selects, n = {}, 0
	local f = io.open (transcript, "r")
	if not f then return selects, 0 end
	for line in f:lines () do
		n = n + 1
		local hex = line:match ("^%S+%s+(.*)$")
		if n > from and (not to or n <= to) and hex then
			local b = {}
			for h in hex:gmatch ("%x%x") do b[#b + 1] = tonumber (h, 16) end
			if #b == 10 and b[1] == 0xF0 and b[6] == 0x20 and b[10] == 0xF7 then
				selects[#selects + 1] = { channel = b[7], high = b[8], low = b[9] }
			end
		end
	end
	f:close ()
	return selects, n
end

-- One half of a channel's selects, repeats in a row left out (the ports may send a select again at
-- the end of their window).
local function halvesOf (selects, lane)
	local values = {}
	for _, s in ipairs (selects) do
		if s.channel == lane.channel and values[#values] ~= s[lane.half] then
			values[#values + 1] = s[lane.half]
		end
	end
	return values
end

local function controlOf (insert, lane)
	return insert:to_automatable ():automation_control (
		Evoral.Parameter (ARDOUR.AutomationType.PluginAutomation, 0, lane.entry), true)
end

-- The lane's events as raw values (the entry's range), repeats in a row left out; whether every
-- event is in beat time.
local function laneValues (insert, lane)
	local values, beats, count = {}, true, 0
	for ev in controlOf (insert, lane):alist ():events ():iter () do
		count = count + 1
		beats = beats and ev.when:is_beats ()
		local raw = lane.maximum and math.floor (ev.value * lane.maximum + 0.5) or ev.value
		if values[#values] ~= raw then values[#values + 1] = raw end
	end
	return values, beats, count
end

local function listed (values)
	local t = {}
	for i, v in ipairs (values) do t[i] = tostring (v) end
	return "[" .. table.concat (t, " ") .. "]"
end

-- Whether `wanted` appears in `values` in order (other values may come between).
local function inOrder (wanted, values)
	local i = 1
	for _, v in ipairs (values) do
		if v == wanted[i] then i = i + 1 end
	end
	return i > #wanted
end

-- The lanes of the program halves hold the halves of the selects given, in order; with `writeEnds`
-- those in Write end on the last.
local function checkLanes (insert, selects, what, writeEnds)
	for _, lane in ipairs (lanes) do
		local values, beats, count = laneValues (insert, lane)
		print (string.format ("lane %d (%s): %d events %s", lane.entry, lane.state, count, listed (values)))
		if count > 0 and not beats then
			fail (string.format ("lane %d holds events that are not in beat time", lane.entry))
		end
		if lane.channel then
			local wanted = halvesOf (selects, lane)
			print (string.format ("  the keyboard got on channel %d (%s half): %s", lane.channel + 1, lane.half, listed (wanted)))
			if #wanted == 0 then
				fail (string.format ("the keyboard got no program select on channel %d %s", lane.channel + 1, what))
			elseif not inOrder (wanted, values) then
				fail (string.format ("lane %d does not hold %s in order %s", lane.entry, listed (wanted), what))
			elseif writeEnds and lane.state == "Write" and values[#values] ~= wanted[#wanted] then
				fail (string.format ("lane %d ends on %s, the keyboard's last is %s %s", lane.entry,
				                     tostring (values[#values]), tostring (wanted[#wanted]), what))
			end
		end
	end
end

local function roll ()
	Session:request_roll (ARDOUR.TransportRequestSource.TRS_UI)
	if not waitFor (function () return Session:transport_rolling () end) then
		fail ("the transport does not roll")
	end
end

-- Stops and waits for Ardour's work on the lanes after a stop. The transport may read stopped before
-- Ardour's butler has done it: ending the lanes' touches and write passes and turning every lane in
-- Write to Touch. A project saved in between keeps a lane still in Write as Off when it is empty (as
-- channel 1's pan lane is here) and as Touch otherwise; Ardour never saves a lane in Write. Without a
-- write pass here, only the lanes turning to Touch show that the work has reached them.
local function stop (insert)
	Session:request_stop (false, false, ARDOUR.TransportRequestSource.TRS_UI)
	local ended = waitFor (function ()
		if not Session:transport_stopped () then return false end
		for _, lane in ipairs (lanes) do
			local control = controlOf (insert, lane)
			if control:alist ():in_write_pass () or control:automation_state () == ARDOUR.AutoState.Write then
				return false
			end
		end
		return true
	end)
	if not ended then fail ("the transport does not stop, or Ardour's work after the stop does not end") end
end

-- The plug-in's channel controls agree with the keyboard's last select of each channel, and no lane
-- is touched any more (the plug-in ends its gesture after a quiet moment).
local function settled (insert)
	local selects = keyboardSelects (0)
	for _, lane in ipairs (lanes) do
		local list = controlOf (insert, lane):alist ()
		if list:touching () then return false end
		if lane.channel then
			local wanted = halvesOf (selects, lane)
			local raw = math.floor (controlOf (insert, lane):get_value () * lane.maximum + 0.5)
			if #wanted == 0 or raw ~= wanted[#wanted] then return false end
		end
	end
	return true
end

-- A lane's points, each as "<position>=<value>".
local function pointsOf (insert, lane)
	local points = {}
	for ev in controlOf (insert, lane):alist ():events ():iter () do
		points[ev.when:str () .. "=" .. tostring (ev.value)] = ev.value
	end
	return points
end

-- Whether Ardour has heard what a preset's load sent: the lanes of the program halves hold, at points
-- they did not hold before the load (`before`, each lane's pointsOf by entry), every half the
-- keyboard got after transcript line `mark` that differs from the last it got before. What the
-- plug-in and the keyboard hold cannot tell: both change as the preset loads, Ardour's controls of a
-- plug-in read the plug-in's own values, and a lane is not touched before its gesture's begin
-- arrives, one block later, nor after its end. A preset loaded sooner sends its reports in the block
-- of this one's, at its position, and a lane keeps one point per position: the earlier value is lost.
local function recorded (insert, before, mark)
	local earlier, since = keyboardSelects (0, mark), keyboardSelects (mark)
	for _, lane in ipairs (lanes) do
		if lane.channel then
			local old = halvesOf (earlier, lane)
			local added = {}
			for key, value in pairs (pointsOf (insert, lane)) do
				if before[lane.entry][key] == nil then added[math.floor (value * lane.maximum + 0.5)] = true end
			end
			for _, half in ipairs (halvesOf (since, lane)) do
				if half ~= old[#old] and not added[half] then return false end
			end
		end
	end
	return true
end

-- The program numbers of the keyboard's selects on a channel, in order.
local function programsOf (selects, channel)
	local programs = {}
	for _, s in ipairs (selects) do
		if s.channel == channel then programs[#programs + 1] = s.high * 128 + s.low end
	end
	return programs
end

local function laneOf (channel, half)
	for _, lane in ipairs (lanes) do
		if lane.channel == channel and lane.half == half then return lane end
	end
end

-- Picks a program on channel 3 through Ardour's own controls of its halves, the high half first, as
-- the plug-in reports a pick: the lanes in Write record both. Ardour passes a plug-in only a value
-- that changes, so after the first pick the plug-in hears only the high half, live as played back,
-- and must select the program with the low half it holds. The next pick waits for the keyboard's
-- select and for the transport to move on half a second, well past the ports' 100 ms program window:
-- played back (the lanes ramp from point to point), each change then has time to reach the keyboard.
local function pick (insert, program)
	local _, before = keyboardSelects (0)
	local apart = Session:transport_sample () + Session:nominal_sample_rate () / 2
	controlOf (insert, laneOf (2, "high")):set_value (math.floor (program / 128) / 63, PBD.GroupControlDisposition.NoGroup)
	controlOf (insert, laneOf (2, "low")):set_value ((program % 128) / 127, PBD.GroupControlDisposition.NoGroup)
	if not waitFor (function ()
		return Session:transport_sample () > apart and inOrder ({ program }, programsOf (keyboardSelects (before), 2))
	end) then
		fail (string.format ("the keyboard got no select of program %d on channel 3 when it was picked", program))
	end
end

local marksFile = folder .. "/transcript-marks"

-- A new project with the plug-in on a MIDI track and its lanes armed; saved at once as well, so that
-- it opens again even after a crash below. Then the presets load while the transport rolls.
local function record ()
	if not create_session (folder, name, 48000) then
		fail ("no session created in " .. folder)
		return
	end
	local track = Session:new_midi_track (ARDOUR.ChanCount (ARDOUR.DataType ("midi"), 1),
	                                      ARDOUR.ChanCount (ARDOUR.DataType ("audio"), 2), true,
	                                      ARDOUR.PluginInfo (), nil, nil, 1, "Ombrel",
	                                      ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true, false):front ()
	local processor = ARDOUR.LuaAPI.new_plugin (Session, "TZ5 Ombrel", ARDOUR.PluginType.LXVST, "")
	if processor:isnil () or track:add_processor_by_index (processor, 0, nil, true) ~= 0 then
		fail ("the plug-in was not found (not scanned?) or not added")
		return
	end
	local insert = processor:to_insert ()
	for _, lane in ipairs (lanes) do
		controlOf (insert, lane):set_automation_state (ARDOUR.AutoState[lane.state])
	end
	Session:save_state ("", false, false, false)

	local _, mark = keyboardSelects (0)
	roll ()
	local plugin = insert:plugin (0)
	for _, program in ipairs ({ "Rock", "Hip Hop", "EDM" }) do
		local preset = nil
		for p in plugin:get_info ():get_presets (false):iter () do
			if p.label:match ("^%d+ %- " .. program .. " *$") then preset = p end
		end
		if not preset then
			fail ("no preset " .. program)
		else
			local _, before = keyboardSelects (0)
			local points = {}
			for _, lane in ipairs (lanes) do points[lane.entry] = pointsOf (insert, lane) end
			print ("load " .. program .. ": " .. tostring (plugin:load_preset (preset)))
			if not waitFor (function ()
				local _, now = keyboardSelects (0)
				return now > before and settled (insert) and recorded (insert, points, before)
			end) then
				fail ("after " .. program .. " the keyboard, the plug-in's controls and the lanes did not settle")
			end
		end
	end
	for _, program in ipairs (picks) do pick (insert, program) end
	stop (insert)
	local selects, endMark = keyboardSelects (mark)
	checkLanes (insert, selects, "while the presets loaded and the programs were picked", true)
	-- The reopened project's lanes are checked against what the keyboard got here, and played to
	-- where this roll ended.
	local f = io.open (marksFile, "w")
	f:write (string.format ("%d %d %d", mark, endMark, Session:transport_sample ()))
	f:close ()
	Session:save_state ("", false, false, false)
end

-- The saved project opened again (the plug-in reports its restored values meanwhile): the lanes
-- come back armed and holding what they recorded, and rolled past what they recorded they play it
-- to the keyboard, which ends on the lanes' values.
local function reopen ()
	local f = io.open (marksFile, "r")
	local from, to, recordedUpTo = 0, 0, 0
	if f then
		from, to, recordedUpTo = f:read ("n", "n", "n")
		f:close ()
	end
	if not load_session (folder, name) then
		fail ("the session in " .. folder .. " did not open")
		return
	end
	local route = Session:route_by_name ("Ombrel")
	if route:isnil () or route:nth_plugin (0):isnil () then
		fail ("the track or its plug-in is missing")
		return
	end
	local insert = route:nth_plugin (0):to_insert ()
	-- Ardour opens a lane saved in Write in Touch, so that a project never overwrites on its first roll.
	for _, lane in ipairs (lanes) do
		local state = controlOf (insert, lane):automation_state ()
		if state ~= ARDOUR.AutoState.Touch and state ~= ARDOUR.AutoState[lane.state] then
			fail (string.format ("lane %d came back in state %d", lane.entry, state))
		end
	end
	if not from or not to or not recordedUpTo or to <= from then
		fail ("the record part left no marks in the transcript")
		return
	end
	-- The project opens where it was saved, at the end of the recording.
	Session:goto_start (false)
	if not waitFor (function () return Session:transport_sample () == 0 end) then
		fail ("the playhead does not go to the start")
	end
	-- A program change of the track's own MIDI (Ardour sends its program control's value when it is
	-- set, and at a stop) goes through to the keyboard; channel 3's lanes, playing where the playhead
	-- stands, must then select their program on the keyboard again. Ardour passes a plug-in only a
	-- value that differs from what it reads back.
	local programChange = route:to_automatable ():automation_control (
		Evoral.Parameter (ARDOUR.AutomationType.MidiPgmChangeAutomation, 2, 0), true)
	programChange:set_value (99, PBD.GroupControlDisposition.NoGroup)
	local changedAt = nil
	waitFor (function ()
		local n = 0
		for line in io.lines (transcript) do
			n = n + 1
			if line:match ("^%S+%s+c2 63%s*$") then changedAt = n end
		end
		return changedAt ~= nil
	end)
	if not changedAt then
		fail ("the track's program change did not reach the keyboard")
	elseif not waitFor (function () return #programsOf (keyboardSelects (changedAt), 2) > 0 end) then
		fail ("after the track's own program change, channel 3's lanes did not select their program on the keyboard again")
	end
	local past = recordedUpTo + Session:nominal_sample_rate ()
	roll ()
	if not waitFor (function () return Session:transport_sample () > past end) then
		fail ("the transport did not roll past the recorded events")
	end
	stop (insert)
	-- Where channel 3's high half changes and its low half does not, the lanes must still select the
	-- program on the keyboard, with the low half the plug-in holds.
	local played = waitFor (function () return inOrder (picksPlayed, programsOf (keyboardSelects (to), 2)) end)
	print ("  the keyboard got on channel 3 as the project played: " .. listed (programsOf (keyboardSelects (to), 2)))
	if not played then
		fail (string.format ("played back, channel 3's lanes did not select %s on the keyboard, which got %s",
		                     listed (picksPlayed), listed (programsOf (keyboardSelects (to), 2))))
	end
	if not waitFor (function () return settled (insert) end) then
		fail ("after the roll the keyboard's programs are not the lanes' values")
	end
	checkLanes (insert, keyboardSelects (from, to), "while the presets loaded and the programs were picked", false)
end

AudioEngine:set_backend ("None (Dummy)", "", "")
if part == "record" then
	record ()
elseif part == "reopen" then
	reopen ()
else
	fail ("usage: ArdourSession.lua record|reopen <session folder> <keyboard transcript>")
end
-- Every reference to the session's objects goes before the session: one left to the interpreter's
-- end would take a track down after the engine.
collectgarbage ()
collectgarbage ()
close_session ()
finish ()
